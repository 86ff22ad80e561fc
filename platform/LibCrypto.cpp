#include "platform/LibCrypto.h"
#include "platform/LazyLibrary.h"

namespace {

// The library of OpenSSL 3, which the headers above describe, by its installed name: the system's
// loader finds it in the system's library folders only.
constexpr const char* kLibCryptoName = "libcrypto.so.3";

struct CryptoLoader {
    LibCrypto functions;
    OptionalLibrary library{QStringLiteral("the encryption library is unavailable"),
                            [] { return QString::fromLatin1(kLibCryptoName); },
                            [this](const OptionalLibrary::Exports& loaded, QString& why) {
                                LibCrypto f;
#define HV_LIBCRYPTO_RESOLVE(fn)                                                                    \
    f.fn = reinterpret_cast<decltype(f.fn)>(loaded.Symbol(#fn));                                    \
    if (!f.fn) {                                                                                    \
        why = loaded.File() + QStringLiteral(": no function ") + QStringLiteral(#fn);               \
        return false;                                                                               \
    }
                                HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_RESOLVE)
#undef HV_LIBCRYPTO_RESOLVE
                                // OpenSSL keeps its providers and tables: the library stays loaded.
                                functions = f;
                                return true;
                            }};
};

CryptoLoader& cryptoLoader()
{
    // Never destroyed: keys released by other globals at exit still free their OpenSSL objects.
    static auto* s = new CryptoLoader;
    return *s;
}

}  // namespace

const LibCrypto* LoadLibCrypto()
{
    CryptoLoader& s = cryptoLoader();
    return s.library.Load() ? &s.functions : nullptr;
}

QString LibCryptoError() { return cryptoLoader().library.Error(); }

namespace testseams {
void SetLibCryptoSeam(LibCryptoSeam library)
{
    // Functions handed out before stay valid: the library they come from is never unloaded.
    cryptoLoader().library.SetFileForTests(std::move(library));
}
}  // namespace testseams
