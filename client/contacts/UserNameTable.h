#pragma once
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

// A user list's rows by name: one entry per registered row, in the order a scan from the start
// would meet them, so that a name listed twice (the server may list one name twice) finds its
// first row, and once that row goes, the next one. Removing an entry moves the last entry into
// its place. Each name's places are indexed, so finding a name does not scan.
template <class Node>
class UserNameTable {
public:
    qsizetype size() const { return qsizetype(entries_.size()); }
    void clear()
    {
        entries_.clear();
        places_.clear();
    }
    void reserve(qsizetype n)
    {
        entries_.reserve(size_t(n));
        places_.reserve(n);
    }
    bool contains(const QString& name) const { return places_.contains(name); }
    // Whether some name has more than one entry.
    bool hasDuplicates() const { return places_.size() != size(); }

    // Adds an entry at the end; nothing when capacity entries exist already (false).
    bool append(const QString& name, Node* node, qsizetype capacity)
    {
        if (size() >= capacity)
            return false;
        places_[name].append(size());
        entries_.push_back({name, node});
        return true;
    }

    // The row of the name's first entry, or null.
    Node* find(const QString& name) const
    {
        const auto it = places_.constFind(name);
        return it == places_.constEnd() ? nullptr : entries_[size_t(first(*it))].node;
    }

    // Takes out the entry of this row of the name; false when it has none.
    bool remove(const QString& name, const Node* node)
    {
        const auto it = places_.constFind(name);
        if (it == places_.constEnd())
            return false;
        for (qsizetype place : *it) {
            if (entries_[size_t(place)].node == node) {
                removeAt(place);
                return true;
            }
        }
        return false;
    }

    // Puts a row in place of the name's first entry and returns the row it replaced (null when
    // the name had no entry; then nothing is changed).
    Node* replaceFirst(const QString& name, Node* node)
    {
        const auto it = places_.constFind(name);
        if (it == places_.constEnd())
            return nullptr;
        Node*& slot = entries_[size_t(first(*it))].node;
        Node* old = slot;
        slot = node;
        return old;
    }

    template <class F>
    void forEach(F f) const
    {
        for (const Entry& e : entries_)
            f(e.name, e.node);
    }

private:
    struct Entry {
        QString name;
        Node* node;
    };
    using Places = QVarLengthArray<qsizetype, 1>;

    static qsizetype first(const Places& places) { return *std::min_element(places.begin(), places.end()); }

    void removeAt(qsizetype place)
    {
        auto drop = [this](const QString& name, qsizetype at) {
            Places& places = places_[name];
            places.removeOne(at);
            if (places.isEmpty())
                places_.remove(name);
        };
        drop(entries_[size_t(place)].name, place);
        const qsizetype last = size() - 1;
        if (place != last) {
            Entry& moved = entries_[size_t(last)];
            Places& places = places_[moved.name];
            std::replace(places.begin(), places.end(), last, place);
            entries_[size_t(place)] = std::move(moved);
        }
        entries_.pop_back();
    }

    std::vector<Entry> entries_;
    QHash<QString, Places> places_;
};
