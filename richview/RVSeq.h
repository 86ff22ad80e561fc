#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

// The items and paragraphs of a document: one block of memory with room kept at both ends, so
// that adding at the end, taking from the front (a trimmed chat) and putting a page in front (the
// history viewer's older records) cost the element alone, and an element is found by its index.
//
// It stands where a std::deque stood. The C library's deque takes a 512-byte block and its map for
// every one it makes, even an empty one: a board's post list of 65,535 posts has 262,140 cells,
// each a document of two of them, and they took 300 MB of its 500 MB (bench_messages,
// BM_BoardListOf65535Posts). A document here takes nothing until its first element and then only
// the room its elements need.
//
// Like a vector, and unlike a deque, growing moves the elements: a reference into it does not
// survive an element added or removed.
//
// A block of RVLargeBlockBytes or more is mapped from the system on its own and given back to it
// when freed. Taken from the C library's heap, every block a chat window's items outgrew stayed
// there as a hole no later block fitted: 1.2 KB a message of a chat window trimmed to 5,000 items
// resident but free, 1.23 times the resident size of a QTextBrowser holding the same messages
// (bench_richview, BM_ChatAppend_QTextBrowser's resident_times_rich_view).
inline constexpr std::size_t RVLargeBlockBytes = 64 * 1024;
void* RVAllocateLargeBlock(std::size_t bytes);
void RVFreeLargeBlock(void* block, std::size_t bytes);
// The bytes of the large blocks mapped now (for the benchmarks, which count the heap by its calls).
std::size_t RVLargeBlocksMapped();

template <class T>
class RVSeq {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RVSeq() = default;
    RVSeq(const RVSeq& other)
    {
        reserveBack(other.size());
        for (const T& x : other)
            ::new (static_cast<void*>(last_++)) T(x);
    }
    RVSeq(RVSeq&& other) noexcept { swap(other); }
    RVSeq& operator=(const RVSeq& other)
    {
        if (this != &other) {
            RVSeq copy(other);
            swap(copy);
        }
        return *this;
    }
    RVSeq& operator=(RVSeq&& other) noexcept
    {
        RVSeq gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~RVSeq() { release(); }

    void swap(RVSeq& other) noexcept
    {
        std::swap(store_, other.store_);
        std::swap(end_, other.end_);
        std::swap(first_, other.first_);
        std::swap(last_, other.last_);
    }

    size_type size() const { return size_type(last_ - first_); }
    // The elements its block has room for.
    size_type capacity() const { return size_type(end_ - store_); }
    bool empty() const { return first_ == last_; }
    T& operator[](size_type i) { return first_[i]; }
    const T& operator[](size_type i) const { return first_[i]; }
    T& front() { return *first_; }
    const T& front() const { return *first_; }
    T& back() { return last_[-1]; }
    const T& back() const { return last_[-1]; }

    iterator begin() { return first_; }
    iterator end() { return last_; }
    const_iterator begin() const { return first_; }
    const_iterator end() const { return last_; }
    const_iterator cbegin() const { return first_; }
    const_iterator cend() const { return last_; }
    reverse_iterator rbegin() { return reverse_iterator(last_); }
    reverse_iterator rend() { return reverse_iterator(first_); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(last_); }
    const_reverse_iterator rend() const { return const_reverse_iterator(first_); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        reserveBack(1);
        ::new (static_cast<void*>(last_)) T(std::forward<Args>(args)...);
        return *last_++;
    }
    void push_back(const T& x) { emplace_back(x); }
    void push_back(T&& x) { emplace_back(std::move(x)); }

    template <class... Args>
    T& emplace_front(Args&&... args)
    {
        reserveFront(1);
        ::new (static_cast<void*>(first_ - 1)) T(std::forward<Args>(args)...);
        return *--first_;
    }
    void push_front(const T& x) { emplace_front(x); }
    void push_front(T&& x) { emplace_front(std::move(x)); }

    void pop_front()
    {
        std::destroy_at(first_++);
        if (first_ == last_)
            first_ = last_ = store_;
    }
    void pop_back() { std::destroy_at(--last_); }

    iterator insert(const_iterator at, T&& x)
    {
        T* items = &x;
        return insert(at, std::make_move_iterator(items), std::make_move_iterator(items + 1));
    }
    iterator insert(const_iterator at, const T& x) { return insert(at, &x, &x + 1); }
    // The new elements are put at the nearer end and turned into place.
    template <class It>
    iterator insert(const_iterator at, It from, It to)
    {
        const size_type k = size_type(at - first_);
        const size_type n = size_type(std::distance(from, to));
        if (n == 0)
            return first_ + k;
        if (k < size() / 2) {
            reserveFront(n);
            T* put = first_ - n;
            for (; from != to; ++from)
                ::new (static_cast<void*>(put++)) T(*from);
            first_ -= n;
            std::rotate(first_, first_ + n, first_ + n + k);
        } else {
            reserveBack(n);
            T* const oldLast = last_;
            for (; from != to; ++from)
                ::new (static_cast<void*>(last_++)) T(*from);
            std::rotate(first_ + k, oldLast, last_);
        }
        return first_ + k;
    }

    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator from, const_iterator to)
    {
        T* const a = first_ + (from - first_);
        T* const b = first_ + (to - first_);
        if (a == b)
            return a;
        if (a == first_) {
            std::destroy(a, b);
            first_ = b;
            if (first_ == last_)
                first_ = last_ = store_;
            return first_;
        }
        T* const newLast = std::move(b, last_, a);
        std::destroy(newLast, last_);
        last_ = newLast;
        return a;
    }

    // Empties it and gives its memory back.
    void clear() { release(); }

private:
    // Room for n more at the back. A trimmed sequence (taken from the front as it grows at the
    // back) slides its elements to the front of the block once an eighth of them has gone from
    // there, or moves to a block of that much room when its own has more than a quarter to spare:
    // a chat window's items stay in about 1.125 times their own memory, for eight element moves
    // per element taken. Otherwise the block grows by half.
    void reserveBack(size_type n)
    {
        if (size_type(end_ - last_) >= n)
            return;
        const size_type count = size();
        const size_type room = size_type(first_ - store_);
        const size_type spare = count / 8 + 1;
        if (room >= n && room >= spare) {
            if (capacity() > count + count / 4 + n) {
                regrow(0, n + spare);
                return;
            }
            T* const to = store_;
            relocate(first_, last_, to);
            first_ = to;
            last_ = to + count;
            return;
        }
        regrow(0, std::max(n, count / 2 + (count == 0 ? 0 : 1)));
    }
    // Room for n more at the front.
    void reserveFront(size_type n)
    {
        if (size_type(first_ - store_) >= n)
            return;
        regrow(std::max(n, size()), size_type(end_ - last_));
    }
    // A new block with `front` free places before the elements and `back` after them.
    void regrow(size_type front, size_type back)
    {
        const size_type count = size();
        const size_type capacity = front + count + back;
        T* const block = allocate(capacity);
        relocate(first_, last_, block + front);
        if (store_)
            deallocate(store_, size_type(end_ - store_));
        store_ = block;
        end_ = block + capacity;
        first_ = block + front;
        last_ = first_ + count;
    }
    static T* allocate(size_type n)
    {
        if (n * sizeof(T) >= RVLargeBlockBytes)
            return static_cast<T*>(RVAllocateLargeBlock(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    static void deallocate(T* block, size_type n)
    {
        if (n * sizeof(T) >= RVLargeBlockBytes)
            RVFreeLargeBlock(block, n * sizeof(T));
        else
            std::allocator<T>().deallocate(block, n);
    }
    // Moves [a, b) to raw memory at `to` (never overlapping it from the right), leaving [a, b) raw.
    static void relocate(T* a, T* b, T* to)
    {
        for (; a != b; ++a, ++to) {
            ::new (static_cast<void*>(to)) T(std::move(*a));
            std::destroy_at(a);
        }
    }
    void release()
    {
        std::destroy(first_, last_);
        if (store_)
            deallocate(store_, size_type(end_ - store_));
        store_ = end_ = first_ = last_ = nullptr;
    }

    T* store_ = nullptr;   // the block
    T* end_ = nullptr;     // its end
    T* first_ = nullptr;   // the elements
    T* last_ = nullptr;
};
