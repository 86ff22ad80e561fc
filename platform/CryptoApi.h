#pragma once
#include <QByteArray>
#include <QtGlobal>

// A small key-container and session-cipher layer shaped like the Windows cryptography calls the
// transport cipher was designed around, on OpenSSL:
// - a key container holds one RSA exchange key pair (2048 bits, exponent 65537);
// - the public key leaves as a PUBLICKEYBLOB (header 06 02 0000, A400, "RSA1", bit length,
//   exponent, modulus little-endian);
// - a session key arrives as a SIMPLEBLOB (header 01 02 0000, the session algorithm, A400, the
//   RSA PKCS#1 v1.5 ciphertext of the key bytes in little-endian order);
// - encrypt and decrypt are "final" calls: CBC with a zero IV and PKCS#7 padding for the block
//   ciphers, a fresh RC4 stream, every time.
// Handles are 0 when not held.
using HCRYPTPROV = quintptr;
using HCRYPTKEY = quintptr;
using ALG_ID = quint32;

constexpr quint32 PROV_RSA_AES = 24;
constexpr quint32 CRYPT_NEWKEYSET = 0x8;
constexpr quint32 AT_KEYEXCHANGE = 1;
constexpr quint32 PUBLICKEYBLOB = 0x6;
constexpr quint32 SIMPLEBLOB = 0x1;

constexpr ALG_ID CALG_RSA_KEYX = 0xA400;
constexpr ALG_ID CALG_3DES = 0x6603;
constexpr ALG_ID CALG_AES_128 = 0x660E;
constexpr ALG_ID CALG_AES_192 = 0x660F;
constexpr ALG_ID CALG_AES_256 = 0x6610;
constexpr ALG_ID CALG_RC4 = 0x6801;

// Opens the named container, or with CRYPT_NEWKEYSET creates it (failing when it exists).
// Containers live for the process.
bool CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider,
                          quint32 provType, quint32 flags);
bool CryptReleaseContext(HCRYPTPROV prov, quint32 flags);
// Makes the container's exchange key pair. The pair is generated once per container and process
// and handed out again afterwards: generating 2048-bit keys is slow, and a fresh session key is
// wrapped for it on every connection anyway.
bool CryptGenKey(HCRYPTPROV prov, quint32 algId, quint32 flags, HCRYPTKEY* key);
// Two-call export: with data null only *length is set.
bool CryptExportKey(HCRYPTKEY key, HCRYPTKEY expKey, quint32 blobType, quint32 flags,
                    quint8* data, quint32* length);
bool CryptImportKey(HCRYPTPROV prov, const quint8* data, quint32 length, HCRYPTKEY pubKey,
                    quint32 flags, HCRYPTKEY* key);
bool CryptDestroyKey(HCRYPTKEY key);
// In place. Encrypt with data null sets *length to the encrypted size of *length plain bytes.
bool CryptEncrypt(HCRYPTKEY key, quintptr hash, bool final, quint32 flags, quint8* data,
                  quint32* length, quint32 bufferLength);
bool CryptDecrypt(HCRYPTKEY key, quintptr hash, bool final, quint32 flags, quint8* data,
                  quint32* length);

// The same decryption from one buffer into another (the receive path decrypts straight out of
// its buffer). out must have room for length + 16 bytes; *outLength gets the plain length.
bool hvCryptDecryptTo(HCRYPTKEY key, const quint8* data, quint32 length, quint8* out, quint32* outLength);

// Test seams: make the next n acquire calls (or key generations) fail.
void hvCryptFailNextAcquire(int n);
void hvCryptFailNextGenKey(int n);
// Forgets every container (a new "machine"); keys already generated stay cached.
void hvCryptForgetContainers();
