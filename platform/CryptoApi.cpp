/*
 * Implements a small set of CryptoAPI calls on top of OpenSSL functions loaded at run time. The
 * order is fixed: acquiring a container loads the library and gives a provider handle, CryptGenKey
 * gives a handle to the RSA exchange pair, CryptExportKey writes its public half, and
 * CryptImportKey unwraps a session key that was encrypted to it. CryptEncrypt and CryptDecrypt
 * then work with that session key, one complete message per call. Handles are plain numbers looked
 * up in process-wide tables.
 */
#include "platform/CryptoApi.h"

#include "platform/LibCrypto.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// The library's functions as the last acquired container found them; every key object, and so
// every call below, comes after an acquire (the functions never go away once loaded).
const LibCrypto* crypto = nullptr;

// The deleters call through the crypto pointer, so an object they free can only exist after a
// successful acquire.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { crypto->EVP_CIPHER_CTX_free(c); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { crypto->EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { crypto->EVP_PKEY_CTX_free(c); }
};

// Either the exchange pair or a session key. The exchange kind has no bytes and no cipher, which
// is why encrypting with it fails; its RSA key is the shared one of exchangeKeyPair. A session key
// builds each context at first use, one per direction, so sending and receiving do not disturb
// each other.
struct KeyObject {
    bool exchangePair = false;
    ALG_ID alg = 0;
    QByteArray keyBytes;
    const EVP_CIPHER* cipher = nullptr;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> enc;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> dec;
};

// The handle tables outlive every global that holds a handle (the support objects release their
// keys in their destructors, which run after function-local statics made later would be gone).
std::set<std::string>& containers()
{
    static auto* names = new std::set<std::string>;
    return *names;
}
std::map<HCRYPTPROV, std::string>& providers()
{
    static auto* p = new std::map<HCRYPTPROV, std::string>;
    return *p;
}
std::map<HCRYPTKEY, std::unique_ptr<KeyObject>>& keys()
{
    static auto* k = new std::map<HCRYPTKEY, std::unique_ptr<KeyObject>>;
    return *k;
}
// One counter serves providers and keys, so a handle of one kind is not found in the other's
// table. Zero means no handle.
quintptr nextCryptHandle = 0x1000;
// Counts of calls still to be failed on purpose, set by the hvCryptFail functions below.
int failAcquire = 0;
int failGenKey = 0;

// One 2048-bit pair serves every exchange handle in the process and outlives them. It is made at
// the first need; a failure leaves it null, and the next call tries again.
EVP_PKEY* exchangeKeyPair()
{
    static std::unique_ptr<EVP_PKEY, PkeyFree> pair;
    if (!pair) {
        std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(crypto->EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
        EVP_PKEY* made = nullptr;
        if (ctx && crypto->EVP_PKEY_keygen_init(ctx.get()) > 0
            && crypto->EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 2048) > 0
            && crypto->EVP_PKEY_keygen(ctx.get(), &made) > 0)
            pair.reset(made);
    }
    return pair.get();
}

// The session key is looked up once per body; remembering the last one keeps that off the
// receive path.
HCRYPTKEY lastHandle = 0;
// Borrowed from the keys() table. Adding other keys does not move the object, but CryptDestroyKey
// must clear this before it erases the entry.
KeyObject* lastKey = nullptr;

// Misses are not remembered, so an unknown handle costs a table lookup each time and leaves the
// last key in place.
KeyObject* findKey(HCRYPTKEY k)
{
    if (k != 0 && k == lastHandle)
        return lastKey;
    auto it = keys().find(k);
    if (it == keys().end())
        return nullptr;
    lastHandle = k;
    lastKey = it->second.get();
    return lastKey;
}

// Lowest byte first, whatever the machine's order: 0x0102 is written as 02 01 00 00.
void putU32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
quint32 getU32(const quint8* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Builds the public key blob: an 8-byte header, then "RSA1", the bit count and the exponent, then
// the modulus. For 2048 bits that is 8 + 12 + 256 = 276 bytes. Empty when the key's numbers cannot
// be read.
QByteArray publicKeyBlob(EVP_PKEY* pair)
{
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    QByteArray blob;
    if (crypto->EVP_PKEY_get_bn_param(pair, OSSL_PKEY_PARAM_RSA_N, &n) > 0
        && crypto->EVP_PKEY_get_bn_param(pair, OSSL_PKEY_PARAM_RSA_E, &e) > 0) {
        int bits = crypto->BN_num_bits(n);
        int bytes = (bits + 7) / 8;
        blob.append(char(0x06));
        blob.append(char(0x02));
        blob.append(2, '\0');
        putU32(blob, CALG_RSA_KEYX);
        blob.append("RSA1", 4);
        putU32(blob, quint32(bits));
        putU32(blob, quint32(crypto->BN_get_word(e)));
        QByteArray modulus(bytes, '\0');
        // The blob wants the modulus lowest byte first, padded to its full size.
        crypto->BN_bn2lebinpad(n, reinterpret_cast<unsigned char*>(modulus.data()), bytes);
        blob.append(modulus);
    }
    // BN_free accepts null, so this also covers the case where only one number was fetched.
    crypto->BN_free(n);
    crypto->BN_free(e);
    return blob;
}

// The key length must fit the algorithm, otherwise no cipher is given. RC4 takes 5 to 32 bytes.
const EVP_CIPHER* cipherFor(ALG_ID alg, int keyLength)
{
    switch (alg) {
    case CALG_AES_128: return keyLength == 16 ? crypto->EVP_aes_128_cbc() : nullptr;
    case CALG_AES_192: return keyLength == 24 ? crypto->EVP_aes_192_cbc() : nullptr;
    case CALG_AES_256: return keyLength == 32 ? crypto->EVP_aes_256_cbc() : nullptr;
    case CALG_3DES: return keyLength == 24 ? crypto->EVP_des_ede3_cbc() : nullptr;
    case CALG_RC4: {
        // RC4 lives in OpenSSL's legacy provider; the default one must stay loaded beside it.
        // They stay loaded for the process; the pointers are kept so that they stay reachable.
        static OSSL_PROVIDER* const legacy = crypto->OSSL_PROVIDER_load(nullptr, "legacy");
        // Both providers are loaded once, at the first RC4 key; a failed load is remembered too
        // and refuses RC4 from then on.
        static OSSL_PROVIDER* const standard = crypto->OSSL_PROVIDER_load(nullptr, "default");
        return legacy && standard && keyLength >= 5 && keyLength <= 32 ? crypto->EVP_rc4() : nullptr;
    }
    default: return nullptr;
    }
}

// Readies ctx for one final call: the key stays, the state (IV, RC4 stream) starts afresh.
bool restart(KeyObject& k, std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>& ctx, bool encrypt)
{
    static const unsigned char zeroIv[16] = {};
    const auto* key = reinterpret_cast<const unsigned char*>(k.keyBytes.constData());
    if (!ctx) {
        ctx.reset(crypto->EVP_CIPHER_CTX_new());
        if (!ctx || crypto->EVP_CipherInit_ex(ctx.get(), k.cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) <= 0)
            return false;
        // The cipher is set first without a key, because RC4's key length is variable and has to
        // be known before the key goes in.
        if (crypto->EVP_CIPHER_CTX_set_key_length(ctx.get(), k.keyBytes.size()) <= 0)
            return false;
        return crypto->EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key, zeroIv, encrypt ? 1 : 0) > 0;
    }
    // RC4's running state comes from its key alone, so the key is set again. The block ciphers
    // keep their prepared key and need only the IV.
    if (k.alg == CALG_RC4)
        return crypto->EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key, nullptr, encrypt ? 1 : 0) > 0;
    return crypto->EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, nullptr, zeroIv, encrypt ? 1 : 0) > 0;
}

}

bool CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* /*provider*/,
                          quint32 provType, quint32 flags)
{
    if (!prov)
        return false;
    *prov = 0;
    if (failAcquire > 0) {
        --failAcquire;
        return false;
    }
    if (provType != PROV_RSA_AES)
        return false;
    // Without the library there is no key and no cipher: the container cannot be had, as when the
    // system refuses one.
    const LibCrypto* library = LoadLibCrypto();
    if (!library)
        return false;
    // Must be set before a handle is given out, since the other calls use it unchecked.
    crypto = library;
    std::string name = container ? container : "";
    bool exists = containers().count(name) > 0;
    // Names live only in this process, so the first acquire of a container needs CRYPT_NEWKEYSET.
    // With the flag an existing name fails; without it an unknown one does.
    if (flags & CRYPT_NEWKEYSET) {
        if (exists)
            return false;
        containers().insert(name);
    } else if (!exists) {
        return false;
    }
    *prov = nextCryptHandle++;
    providers()[*prov] = name;
    return true;
}

bool CryptReleaseContext(HCRYPTPROV prov, quint32)
{
    // Only the provider handle goes. The container's name stays known, and keys made through it
    // work until they are destroyed.
    return providers().erase(prov) > 0;
}

bool CryptGenKey(HCRYPTPROV prov, quint32 algId, quint32, HCRYPTKEY* key)
{
    if (!key)
        return false;
    *key = 0;
    if (!providers().count(prov) || algId != AT_KEYEXCHANGE)
        return false;
    if (failGenKey > 0) {
        --failGenKey;
        return false;
    }
    // The pair is made here, before a handle exists, so a later export or import finds it ready.
    if (!exchangeKeyPair())
        return false;
    auto k = std::make_unique<KeyObject>();
    k->exchangePair = true;
    k->alg = CALG_RSA_KEYX;
    *key = nextCryptHandle++;
    keys()[*key] = std::move(k);
    return true;
}

bool CryptExportKey(HCRYPTKEY key, HCRYPTKEY, quint32 blobType, quint32, quint8* data, quint32* length)
{
    KeyObject* k = findKey(key);
    if (!k || !k->exchangePair || blobType != PUBLICKEYBLOB || !length)
        return false;
    QByteArray blob = publicKeyBlob(exchangeKeyPair());
    if (blob.isEmpty())
        return false;
    // The usual two calls: without a buffer only the size is reported, then the second call
    // copies. A buffer that is too small fails and leaves the length as it was.
    if (!data) {
        *length = quint32(blob.size());
        return true;
    }
    if (*length < quint32(blob.size()))
        return false;
    std::memcpy(data, blob.constData(), size_t(blob.size()));
    *length = quint32(blob.size());
    return true;
}

bool CryptImportKey(HCRYPTPROV prov, const quint8* data, quint32 length, HCRYPTKEY pubKey,
                    quint32, HCRYPTKEY* key)
{
    if (!key)
        return false;
    *key = 0;
    KeyObject* exchange = findKey(pubKey);
    // The 12 bytes are the header and the algorithm of the wrapping key; checking them first keeps
    // the reads below inside the data and the subtraction from wrapping.
    if (!providers().count(prov) || !exchange || !exchange->exchangePair || !data || length < 12)
        return false;
    if (data[0] != SIMPLEBLOB || data[1] != 2 || getU32(data + 8) != CALG_RSA_KEYX)
        return false;
    ALG_ID alg = getU32(data + 4);
    EVP_PKEY* pair = exchangeKeyPair();
    size_t modulusBytes = size_t(crypto->EVP_PKEY_get_size(pair));
    // The rest must be exactly one RSA block: with a 2048-bit pair the blob has 12 + 256 = 268
    // bytes.
    if (length - 12 != modulusBytes)
        return false;
    std::string cipherText(reinterpret_cast<const char*>(data + 12), modulusBytes);
    // The blob holds the encrypted key lowest byte first, while OpenSSL expects the highest first.
    std::reverse(cipherText.begin(), cipherText.end());

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(crypto->EVP_PKEY_CTX_new(pair, nullptr));
    if (!ctx || crypto->EVP_PKEY_decrypt_init(ctx.get()) <= 0
        || crypto->EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return false;
    // A blob that does not decrypt must fail, not turn into a made-up key.
    crypto->EVP_PKEY_CTX_ctrl_str(ctx.get(), "rsa_pkcs1_implicit_rejection", "0");
    unsigned char plain[512];
    size_t plainLength = sizeof plain;
    if (crypto->EVP_PKEY_decrypt(ctx.get(), plain, &plainLength,
                         reinterpret_cast<const unsigned char*>(cipherText.data()), cipherText.size()) <= 0)
        return false;
    // The recovered length must match the algorithm named in the blob: 16 bytes announced as
    // CALG_AES_256 are refused.
    const EVP_CIPHER* cipher = cipherFor(alg, int(plainLength));
    if (!cipher)
        return false;
    auto k = std::make_unique<KeyObject>();
    k->alg = alg;
    k->cipher = cipher;
    // Copied out of the stack buffer, because restart needs the bytes at first use and, for RC4,
    // at every message.
    k->keyBytes = QByteArray(reinterpret_cast<const char*>(plain), int(plainLength));
    *key = nextCryptHandle++;
    keys()[*key] = std::move(k);
    return true;
}

bool CryptDestroyKey(HCRYPTKEY key)
{
    // The remembered pointer would otherwise dangle, and findKey would hand it out for this
    // handle.
    if (key == lastHandle) {
        lastHandle = 0;
        lastKey = nullptr;
    }
    return keys().erase(key) > 0;
}

bool CryptEncrypt(HCRYPTKEY key, quintptr, bool, quint32, quint8* data, quint32* length,
                  quint32 bufferLength)
{
    KeyObject* k = findKey(key);
    if (!k || !k->cipher || !length)
        return false;
    int block = crypto->EVP_CIPHER_get_block_size(k->cipher);
    quint64 plain = *length;
    // Padding always adds 1 to block bytes: with a block of 16, 20 bytes become 32 and 16 also
    // become 32. RC4 has a block of 1 and keeps the length.
    quint64 needed = block > 1 ? (plain / quint64(block) + 1) * quint64(block) : plain;
    // OpenSSL counts lengths in int, so larger results are refused before the casts.
    if (needed > 0x7FFFFFFF)
        return false;
    if (!data) {
        *length = quint32(needed);
        return true;
    }
    if (bufferLength < needed || !restart(*k, k->enc, true))
        return false;
    int outLength = 0;
    int finalLength = 0;
    // Encrypts in place: the update writes the full blocks, the final call adds the padded last
    // one behind them.
    if (crypto->EVP_EncryptUpdate(k->enc.get(), data, &outLength, data, int(plain)) <= 0
        || crypto->EVP_EncryptFinal_ex(k->enc.get(), data + outLength, &finalLength) <= 0)
        return false;
    *length = quint32(outLength + finalLength);
    return true;
}

// Decrypts one complete message into out, which may be the input buffer itself, as CryptDecrypt
// uses it. On failure outLength is untouched, but out may already hold part of the result, since
// padding is only checked at the end.
bool hvCryptDecryptTo(HCRYPTKEY key, const quint8* data, quint32 length, quint8* out, quint32* outLength)
{
    KeyObject* k = findKey(key);
    if (!k || !k->cipher || !outLength || !data || !out)
        return false;
    int block = crypto->EVP_CIPHER_get_block_size(k->cipher);
    // A padded message is never empty and fills whole blocks, so with a block of 16 a length of 0
    // or 20 is refused. For RC4 any length up to the limit passes.
    if (length > 0x7FFFFFF0 || (block > 1 && (length == 0 || length % quint32(block))))
        return false;
    if (!restart(*k, k->dec, false))
        return false;
    int n = 0;
    int finalLength = 0;
    if (crypto->EVP_DecryptUpdate(k->dec.get(), out, &n, data, int(length)) <= 0
        || crypto->EVP_DecryptFinal_ex(k->dec.get(), out + n, &finalLength) <= 0)
        return false;
    *outLength = quint32(n + finalLength);
    return true;
}

bool CryptDecrypt(HCRYPTKEY key, quintptr, bool, quint32, quint8* data, quint32* length)
{
    if (!length)
        return false;
    // The length is passed by value as input and by pointer as result, so one variable can serve
    // both.
    return hvCryptDecryptTo(key, data, *length, data, length);
}

// Sets the count anew instead of adding to what is left; 0 ends the forced failures.
void hvCryptFailNextAcquire(int n) { failAcquire = n; }
void hvCryptFailNextGenKey(int n) { failGenKey = n; }
// Provider handles already given out stay valid; only a later acquire has to create its container
// again.
void hvCryptForgetContainers() { containers().clear(); }
