/*
 * Connects to a screen-cast node, copies its frames into pooled 32-bit images and keeps the newest
 * with the pointer's place. Open builds loop, context, core and stream in that order, and
 * Impl::close takes them down again. On the loop's thread paramChanged settles the format, then
 * process hands the newest buffer to take, which converts it through ConvertPooled and publishes
 * the result. Callers on other threads read it with Latest or sleep in WaitForFrame. Two locks are
 * in play: PipeWire's loop lock for its own objects, and Impl::lock for the fields shared with
 * callers.
 */
#include "platform/PipeWireStream.h"

#include "platform/SystemLibraries.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The pointer's picture is not used (the viewer draws its own), but the metadata must have room
// for one of the usual size or a desktop sends none.
constexpr int kCursorSide = 64;
// Two headers plus 64 x 64 pixels of 4 bytes, so 16384 bytes for the picture alone.
constexpr int kCursorMetaSize = int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + kCursorSide * kCursorSide * 4;

// Leaves layout untouched when it returns false, so the caller must check the result before using
// it.
bool layoutOf(uint32_t format, PipeWireStream::Layout& layout)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx: layout = PipeWireStream::Layout::BGRx; return true;
    case SPA_VIDEO_FORMAT_BGRA: layout = PipeWireStream::Layout::BGRA; return true;
    case SPA_VIDEO_FORMAT_RGBx: layout = PipeWireStream::Layout::RGBx; return true;
    case SPA_VIDEO_FORMAT_RGBA: layout = PipeWireStream::Layout::RGBA; return true;
    default: return false;
    }
}

// The pod returned lies in the builder's own buffer, so that buffer must live until the pod has
// been handed over.
const spa_pod* formatParam(spa_pod_builder* b)
{
    spa_pod_frame object, choice;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(b, SPA_MEDIA_SUBTYPE_raw);
    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_format, 0);
    // An Enum choice holds its default first and the allowed values after it. That is why BGRx
    // stands in the list twice: once as the default, once as an alternative.
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Enum, 0);
    // The first is the preferred one: the encoder's own layout, copied as it is.
    for (uint32_t f : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                       SPA_VIDEO_FORMAT_RGBA})
        spa_pod_builder_id(b, f);
    spa_pod_builder_pop(b, &choice);
    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_size, 0);
    // A Range choice reads as default, smallest, largest.
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(b, 1920, 1080);
    spa_pod_builder_rectangle(b, 1, 1);
    spa_pod_builder_rectangle(b, 16384, 16384);
    spa_pod_builder_pop(b, &choice);
    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(b, 30, 1);
    // A rate of 0/1 stands for a variable rate. With it as the lower bound, a desktop that sends
    // frames only when something changes still matches.
    spa_pod_builder_fraction(b, 0, 1);
    spa_pod_builder_fraction(b, 1000, 1);
    spa_pod_builder_pop(b, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

const spa_pod* buffersParam(spa_pod_builder* b)
{
    spa_pod_frame object, choice;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_prop(b, SPA_PARAM_BUFFERS_dataType, 0);
    // A Flags choice is a mask with one bit for each data type, hence the shifts below.
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Flags, 0);
    // Memory the program can read: never GPU buffers, which would need a GPU to read back.
    spa_pod_builder_int(b, (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd));
    spa_pod_builder_pop(b, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

const spa_pod* metaParam(spa_pod_builder* b, uint32_t type, int size)
{
    spa_pod_frame object;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
    spa_pod_builder_prop(b, SPA_PARAM_META_type, 0);
    spa_pod_builder_id(b, type);
    spa_pod_builder_prop(b, SPA_PARAM_META_size, 0);
    spa_pod_builder_int(b, size);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(b, &object));
}

// One row of B, G, R, x pixels with the unused byte made opaque. Four pixels a step: the copy out
// of PipeWire's buffer is the one part of a Wayland record the X11 path does not also have, and
// the compiler leaves the plain loop scalar at the shipped optimisation level (1080p: 1.3 ms a
// frame scalar, in the cast benchmark under load; 0.6 ms this way in a loop of its own).
void opaqueRow(const quint32* src, quint32* dst, int w)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    // The loads and stores are the unaligned kind because a crop can start a row at any pixel. For
    // w = 10 this loop does pixels 0-7 and the plain one below does 8 and 9.
    for (; i + 4 <= w; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), opaque));
#endif
    for (; i < w; ++i)
        dst[i] = src[i] | 0xFF000000u;
}

void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { HV_LAZY(PipeWireLibrary, pw_init)(nullptr, nullptr); });
}

}  // namespace

// The callbacks get a pointer to this object as their data, so it must stay in place while the
// stream lives. layout, size, formatKnown and pool are used by the loop's thread without a lock;
// close() touches them only once that thread has stopped. The fields from latest to onState are
// guarded by lock.
struct PipeWireStream::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};

    // Set by the format the stream settled on.
    Layout layout = Layout::BGRx;
    QSize size;
    bool formatKnown = false;
    // The frames' memory (ConvertPooled).
    std::vector<QImage> pool;

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    QImage latest;
    quint64 frames = 0;
    QPoint pointer{-1, -1};
    State state = State::Connecting;
    std::function<void(State)> onState;

    // Ended is final here: a late Paused or Streaming cannot bring the stream back, only Open
    // resets it. The handler is copied and called after the lock is released, so it may call
    // CurrentState or SetStateHandler without a deadlock. It must not call Close directly, since
    // Close waits for the very thread this runs on.
    void setState(State s)
    {
        std::function<void(State)> handler;
        {
            std::lock_guard g(lock);
            if (state == s || state == State::Ended)
                return;
            state = s;
            handler = onState;
        }
        arrived.notify_all();
        if (handler)
            handler(s);
    }

    static void stateChanged(void* data, pw_stream_state, pw_stream_state now, const char*)
    {
        auto* self = static_cast<Impl*>(data);
        switch (now) {
        case PW_STREAM_STATE_ERROR:
        case PW_STREAM_STATE_UNCONNECTED: self->setState(State::Ended); break;
        case PW_STREAM_STATE_CONNECTING: self->setState(State::Connecting); break;
        case PW_STREAM_STATE_PAUSED: self->setState(State::Paused); break;
        case PW_STREAM_STATE_STREAMING: self->setState(State::Streaming); break;
        }
    }

    static void paramChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        // A null param means the format was cleared; the last known one is then kept until another
        // arrives.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        // layoutOf also stores the layout. When any of these tests fails, formatKnown goes false
        // and take drops buffers until a usable format comes.
        if (spa_format_video_raw_parse(param, &info) < 0 || !layoutOf(info.format, self->layout) || info.size.width == 0 ||
            info.size.height == 0) {
            self->formatKnown = false;
            return;
        }
        self->size = QSize(int(info.size.width), int(info.size.height));
        self->formatKnown = true;
        // All three pods are built one after another in this buffer and params points into it, so
        // it must outlive the update call.
        uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        // The buffers and metadata are asked for here, not in Open, because they are negotiated
        // after the format is fixed. Without the two Meta params the buffers need not carry a crop
        // or a pointer.
        const spa_pod* params[3] = {buffersParam(&b), metaParam(&b, SPA_META_VideoCrop, int(sizeof(spa_meta_region))),
                                    metaParam(&b, SPA_META_Cursor, kCursorMetaSize)};
        HV_LAZY(PipeWireLibrary, pw_stream_update_params)(self->stream, params, 3);
    }

    static void process(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        // Only the newest buffer counts: older ones go back at once.
        pw_buffer* newest = nullptr;
        // With A, B and C waiting, A goes back when B is taken out, B when C is, and C is left as
        // the newest.
        while (pw_buffer* next = HV_LAZY(PipeWireLibrary, pw_stream_dequeue_buffer)(self->stream)) {
            if (newest)
                HV_LAZY(PipeWireLibrary, pw_stream_queue_buffer)(self->stream, newest);
            newest = next;
        }
        if (!newest)
            return;
        self->take(newest->buffer);
        // Goes back only after take has copied the pixels; from here on the sender may overwrite
        // them.
        HV_LAZY(PipeWireLibrary, pw_stream_queue_buffer)(self->stream, newest);
    }

    void take(spa_buffer* buffer)
    {
        if (!formatKnown || buffer->n_datas < 1)
            return;
        QRect crop;
        if (auto* region = static_cast<spa_meta_region*>(spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region))))
            if (spa_meta_region_is_valid(region))
                crop = QRect(region->region.position.x, region->region.position.y, int(region->region.size.width),
                             int(region->region.size.height));
        // The same cut as in Convert, so the pointer is measured from the corner of the picture
        // that is really produced.
        const QRect shown = crop.isEmpty() ? QRect(QPoint(0, 0), size) : crop.intersected(QRect(QPoint(0, 0), size));
        bool pointerKnown = false;
        QPoint at(-1, -1);
        if (auto* cursor = static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
            // Metadata that is present but not valid still counts as news: the pointer is then
            // stored as (-1, -1), not left where it was.
            pointerKnown = true;
            if (spa_meta_cursor_is_valid(cursor))
                at = PointerInPicture(QPoint(cursor->position.x, cursor->position.y), shown);
        }
        const spa_data& d0 = buffer->datas[0];
        // A buffer may carry only pointer metadata and no pixels. The offset test also keeps the
        // subtraction of unsigned values below from wrapping round to a huge length.
        const bool pixels = d0.data && d0.chunk && d0.chunk->size > 0 && !(d0.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)
                            && d0.chunk->offset < d0.maxsize;
        if (pixels) {
            // Without a stride the rows are taken as packed: 1920 pixels give 7680 bytes. It is
            // the whole frame's row length, whatever the crop.
            const int stride = d0.chunk->stride > 0 ? d0.chunk->stride : size.width() * 4;
            const auto* first = static_cast<const uchar*>(d0.data) + d0.chunk->offset;
            QImage next;
            // The copy runs before the lock is taken, so readers do not wait for it.
            if (!ConvertPooled(pool, first, qsizetype(d0.maxsize - d0.chunk->offset), stride, size, crop, layout, next))
                return;
            {
                // Picture, count and pointer change together, so Latest cannot pair a new number
                // with an old picture.
                std::lock_guard g(lock);
                latest = std::move(next);
                ++frames;
                if (pointerKnown)
                    pointer = at;
            }
            arrived.notify_all();
        } else if (pointerKnown) {
            // A pointer move alone does not raise the frame count and so wakes nobody in
            // WaitForFrame.
            std::lock_guard g(lock);
            pointer = at;
        }
    }

    static const pw_stream_events* events()
    {
        // PipeWire keeps the address of this table, not a copy, so it has to outlive the streams;
        // the zeroed entries are events not listened to.
        static const pw_stream_events e = [] {
            pw_stream_events x{};
            x.version = PW_VERSION_STREAM_EVENTS;
            x.state_changed = &stateChanged;
            x.param_changed = &paramChanged;
            x.process = &process;
            return x;
        }();
        return &e;
    }

    // Works on a half-built set as well, which Open's failures rely on, and a second call finds
    // only null pointers. The caller must not hold the loop lock.
    void close()
    {
        // Callbacks run with the loop lock held, so once it is ours none is halfway through while
        // the stream goes away.
        if (loop)
            HV_LAZY(PipeWireLibrary, pw_thread_loop_lock)(loop);
        if (stream) {
            // Removed before the destroy, so taking the stream down does not report a state change
            // to the handler.
            spa_hook_remove(&listener);
            HV_LAZY(PipeWireLibrary, pw_stream_destroy)(stream);
            stream = nullptr;
        }
        if (core) {
            HV_LAZY(PipeWireLibrary, pw_core_disconnect)(core);
            core = nullptr;
        }
        if (loop) {
            // The lock must be let go before the stop, which waits for a thread that needs the
            // lock to finish. The context runs on the loop and therefore goes before it.
            HV_LAZY(PipeWireLibrary, pw_thread_loop_unlock)(loop);
            HV_LAZY(PipeWireLibrary, pw_thread_loop_stop)(loop);
        }
        if (context) {
            HV_LAZY(PipeWireLibrary, pw_context_destroy)(context);
            context = nullptr;
        }
        if (loop) {
            HV_LAZY(PipeWireLibrary, pw_thread_loop_destroy)(loop);
            loop = nullptr;
        }
        formatKnown = false;
        // Images still held elsewhere keep their memory; only the pool's references go.
        pool.clear();
    }
};

PipeWireStream::PipeWireStream() : d(std::make_unique<Impl>()) {}

// Impl holds raw PipeWire pointers and has no destructor of its own, so they must be released
// here.
PipeWireStream::~PipeWireStream() { Close(); }

bool PipeWireStream::LibraryAvailable() { return PipeWireLibrary.Available(); }

bool PipeWireStream::Open(int fd, quint32 node, QString* why)
{
    Close();
    const auto failed = [&](const char* text) {
        if (why)
            *why = QString::fromLatin1(text);
        d->close();
        {
            // Set directly, not through setState, so the handler is not called: the false result
            // is the report.
            std::lock_guard g(d->lock);
            d->state = State::Ended;
        }
        return false;
    };
    if (!LibraryAvailable()) {
        // No core has taken the descriptor over yet, so each early way out closes it itself.
        if (fd >= 0)
            ::close(fd);
        return failed("libpipewire is missing");
    }
    initOnce();
    {
        // setState refuses to leave Ended, so a reopened stream is reset by hand. The count starts
        // at 0 again: a caller still waiting with after = 500 would sleep until frame 501 of the
        // new stream.
        std::lock_guard g(d->lock);
        d->state = State::Connecting;
        d->latest = QImage();
        d->frames = 0;
        d->pointer = QPoint(-1, -1);
    }
    d->loop = HV_LAZY(PipeWireLibrary, pw_thread_loop_new)("halvenor-cast", nullptr);
    if (!d->loop) {
        ::close(fd);
        return failed("no PipeWire loop");
    }
    d->context = HV_LAZY(PipeWireLibrary, pw_context_new)(HV_LAZY(PipeWireLibrary, pw_thread_loop_get_loop)(d->loop), nullptr, 0);
    if (!d->context) {
        ::close(fd);
        return failed("no PipeWire context");
    }
    if (HV_LAZY(PipeWireLibrary, pw_thread_loop_start)(d->loop) < 0) {
        ::close(fd);
        return failed("the PipeWire thread did not start");
    }
    // The loop's thread is running now, so its objects may be touched from here only under its
    // lock.
    HV_LAZY(PipeWireLibrary, pw_thread_loop_lock)(d->loop);
    // The core owns the connection from here on and closes it.
    d->core = HV_LAZY(PipeWireLibrary, pw_context_connect_fd)(d->context, fd, nullptr, 0);
    if (!d->core) {
        // Unlocked before failed, because close() stops the loop's thread and that cannot end
        // while we hold the lock.
        HV_LAZY(PipeWireLibrary, pw_thread_loop_unlock)(d->loop);
        return failed("PipeWire refused the connection");
    }
    pw_properties* props = HV_LAZY(PipeWireLibrary, pw_properties_new)(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                                        "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr);
    // The stream takes over props, even when it cannot be made, so they are not freed here.
    d->stream = HV_LAZY(PipeWireLibrary, pw_stream_new)(d->core, "halvenor-screen", props);
    if (!d->stream) {
        HV_LAZY(PipeWireLibrary, pw_thread_loop_unlock)(d->loop);
        return failed("no PipeWire stream");
    }
    // Listening starts before the connect, so that the first state and format events are not
    // missed.
    HV_LAZY(PipeWireLibrary, pw_stream_add_listener)(d->stream, &d->listener, Impl::events(), d.get());
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1] = {formatParam(&b)};
    // MAP_BUFFERS makes PipeWire map MemFd buffers, so that take finds their pixels through the
    // data pointer. Success only means the connect was started; format, states and frames follow
    // on the loop's thread.
    const int connected = HV_LAZY(PipeWireLibrary, pw_stream_connect)(
        d->stream, PW_DIRECTION_INPUT, node, pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    HV_LAZY(PipeWireLibrary, pw_thread_loop_unlock)(d->loop);
    if (connected < 0)
        return failed("the stream did not connect");
    return true;
}

void PipeWireStream::Close()
{
    // First the callbacks end, then the picture is dropped; the other way round a last frame could
    // put one back. The count, pointer and state stay readable.
    d->close();
    std::lock_guard g(d->lock);
    d->latest = QImage();
}

// The current state is not replayed to a new handler, and a change already under way may still
// call the old one.
void PipeWireStream::SetStateHandler(std::function<void(State)> handler)
{
    std::lock_guard g(d->lock);
    d->onState = std::move(handler);
}

PipeWireStream::State PipeWireStream::CurrentState() const
{
    std::lock_guard g(d->lock);
    return d->state;
}

bool PipeWireStream::Latest(QImage& image, quint64& frames, QPoint& pointer) const
{
    std::lock_guard g(d->lock);
    // Count and pointer are filled in even when there is no picture yet; image is then left as it
    // was.
    frames = d->frames;
    pointer = d->pointer;
    if (d->latest.isNull())
        return false;
    image = d->latest;
    return true;
}

bool PipeWireStream::WaitForFrame(quint64 after, int ms) const
{
    std::unique_lock g(d->lock);
    // An ended stream wakes the waiter early, and the second test then gives false unless a newer
    // frame did arrive. With after = 7, a count of 8 gives true at once.
    return d->arrived.wait_for(g, std::chrono::milliseconds(ms),
                               [&] { return d->frames > after || d->state == State::Ended; })
           && d->frames > after;
}

QPoint PipeWireStream::PointerInPicture(QPoint position, QRect shown)
{
    // A pointer at (150, 90) with the picture cut out at (100, 50) lands on (50, 40); one at (90,
    // 60) gives x = -10 and counts as outside.
    const QPoint p = position - shown.topLeft();
    if (p.x() >= 0 && p.y() >= 0 && p.x() < shown.width() && p.y() < shown.height())
        return p;
    return QPoint(-1, -1);
}

bool PipeWireStream::ConvertPooled(std::vector<QImage>& pool, const uchar* data, qsizetype bytes, int stride, QSize size,
                                   QRect crop, Layout layout, QImage& image)
{
    // A pooled image nobody but the pool holds (of the frame's size if one is, else any: Convert
    // makes it the frame's size), else an empty place while the pool has room; none when all
    // kPool are held elsewhere. Only the stream's thread hands pooled images out, so one found
    // unshared stays unshared while it is written.
    const QSize wanted = crop.isEmpty() ? size : crop.intersected(QRect(QPoint(0, 0), size)).size();
    QImage* slot = nullptr;
    for (QImage& pooled : pool) {
        // A null image also reports itself as not detached, so it is let through explicitly: its
        // place is free.
        if (!pooled.isNull() && !pooled.isDetached())
            continue;
        slot = &pooled;
        if (pooled.size() == wanted)
            break;
    }
    if (!slot && pool.size() < kPool)
        slot = &pool.emplace_back();
    QImage next;
    // Moved, not copied: a second reference would make Convert see a shared image and allocate a
    // new one every time.
    if (slot)
        next = std::move(*slot);
    const bool made = Convert(data, bytes, stride, size, crop, layout, next);
    if (slot)
        *slot = next;   // the pool's own reference, or the memory back when nothing was made
    if (made)
        image = std::move(next);
    return made;
}

bool PipeWireStream::Convert(const uchar* data, qsizetype bytes, int stride, QSize size, QRect crop, Layout layout, QImage& image)
{
    // Rows shorter than the frame's width would make one row's pixels run into the next.
    if (!data || size.isEmpty() || stride < size.width() * 4)
        return false;
    const QRect frame(QPoint(0, 0), size);
    const QRect shown = crop.isEmpty() ? frame : crop.intersected(frame);
    if (shown.isEmpty())
        return false;
    // The last row read must lie inside the buffer.
    if (qsizetype(shown.bottom()) * stride + qsizetype(shown.right() + 1) * 4 > bytes)
        return false;
    // A shared image is replaced, not written to, since someone else may be reading its pixels.
    if (image.size() != shown.size() || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(shown.size(), QImage::Format_RGB32);
    // The allocation can fail, and a null image has no rows to write.
    if (image.isNull())
        return false;
    const bool swap = layout == Layout::RGBx || layout == Layout::RGBA;
    const int w = shown.width();
    for (int y = 0; y < shown.height(); ++y) {
        // A crop at (100, 50) with a stride of 7680 starts at byte 50 * 7680 + 100 * 4 = 384400.
        const auto* src = reinterpret_cast<const quint32*>(data + qsizetype(shown.y() + y) * stride) + shown.x();
        auto* dst = reinterpret_cast<quint32*>(image.scanLine(y));
        if (swap) {
            // Bytes R, G, B, x: the little-endian word 0xxxBBGGRR becomes 0xFFRRGGBB.
            for (int i = 0; i < w; ++i) {
                // Bytes 11 22 33 (hex) and an unused 00 read as 0x00332211 and come out as
                // 0xFF112233; green stays in its place.
                const quint32 p = src[i];
                dst[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        } else {
            // Bytes B, G, R, x are the image's own layout; the unused byte becomes opaque.
            opaqueRow(src, dst, w);
        }
    }
    return true;
}
