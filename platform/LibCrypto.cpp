#include "platform/LibCrypto.h"

#include <QFile>

#include <cstdio>
#include <mutex>

#include <dlfcn.h>

namespace {

// The library of OpenSSL 3, which the headers above describe, by its installed name: the system's
// loader finds it in the system's library folders only.
constexpr const char* kLibCryptoName = "libcrypto.so.3";

struct CryptoLoader {
    std::mutex lock;
    bool tried = false;
    bool loaded = false;
    LibCrypto functions;
    QString error;
    testseams::LibCryptoSeam seam;
};

CryptoLoader& cryptoLoader()
{
    // Never destroyed: keys released by other globals at exit still free their OpenSSL objects.
    static auto* s = new CryptoLoader;
    return *s;
}

bool loadCrypto(const QByteArray& name, LibCrypto& out, QString& error)
{
    // Loaded for the process and never unloaded: OpenSSL keeps its providers and tables.
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = QString::fromLocal8Bit(why ? why : "cannot be loaded");
        return false;
    }
    LibCrypto f;
    QString missing;
#define HV_LIBCRYPTO_RESOLVE(fn)                                                                    \
    f.fn = reinterpret_cast<decltype(f.fn)>(dlsym(handle, #fn));                                    \
    if (!f.fn && missing.isEmpty())                                                                 \
        missing = QStringLiteral(#fn);
    HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_RESOLVE)
#undef HV_LIBCRYPTO_RESOLVE
    if (!missing.isEmpty()) {
        error = QFile::decodeName(name) + QStringLiteral(": no function ") + missing;
        return false;
    }
    out = f;
    return true;
}

}  // namespace

const LibCrypto* LoadLibCrypto()
{
    CryptoLoader& s = cryptoLoader();
    std::lock_guard guard(s.lock);
    if (!s.tried) {
        s.tried = true;
        const QByteArray name = s.seam ? QFile::encodeName(s.seam()) : QByteArray(kLibCryptoName);
        s.loaded = loadCrypto(name, s.functions, s.error);
        if (!s.loaded) {
            s.error = QStringLiteral("the encryption library is unavailable: ") + s.error;
            std::fprintf(stderr, "%s\n", s.error.toLocal8Bit().constData());
        }
    }
    return s.loaded ? &s.functions : nullptr;
}

QString LibCryptoError()
{
    CryptoLoader& s = cryptoLoader();
    std::lock_guard guard(s.lock);
    return s.error;
}

namespace testseams {
void SetLibCryptoSeam(LibCryptoSeam library)
{
    CryptoLoader& s = cryptoLoader();
    std::lock_guard guard(s.lock);
    s.seam = std::move(library);
    s.tried = false;
    // Functions handed out before stay valid: the library they come from is never unloaded.
    s.loaded = false;
    s.error.clear();
}
}  // namespace testseams
