#pragma once
#include <QString>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <functional>

// OpenSSL's libcrypto, loaded the first time a key or a cipher is needed. The first window and a
// server that speaks the scrambler never need it, and mapping and relocating its four megabytes
// at every start cost time and memory. The few functions the key container and the session
// ciphers call are looked up once, all of them, when the library is loaded; a library that lacks
// one is refused whole.
struct LibCrypto {
#define HV_LIBCRYPTO_FUNCTIONS(X)                                                                   \
    X(BN_bn2lebinpad) X(BN_free) X(BN_get_word) X(BN_num_bits)                                      \
    X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_set_key_length)                   \
    X(EVP_CIPHER_get_block_size) X(EVP_CipherInit_ex) X(EVP_DecryptFinal_ex) X(EVP_DecryptUpdate)    \
    X(EVP_EncryptFinal_ex) X(EVP_EncryptUpdate) X(EVP_PKEY_CTX_ctrl_str) X(EVP_PKEY_CTX_free)        \
    X(EVP_PKEY_CTX_new) X(EVP_PKEY_CTX_new_from_name) X(EVP_PKEY_CTX_set_rsa_keygen_bits)            \
    X(EVP_PKEY_CTX_set_rsa_padding) X(EVP_PKEY_decrypt) X(EVP_PKEY_decrypt_init) X(EVP_PKEY_free)    \
    X(EVP_PKEY_get_bn_param) X(EVP_PKEY_get_size) X(EVP_PKEY_keygen) X(EVP_PKEY_keygen_init)         \
    X(EVP_aes_128_cbc) X(EVP_aes_192_cbc) X(EVP_aes_256_cbc) X(EVP_des_ede3_cbc) X(EVP_rc4)          \
    X(OSSL_PROVIDER_load)
#define HV_LIBCRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_MEMBER)
#undef HV_LIBCRYPTO_MEMBER
};

// The library's functions, loaded on the first call; null when the library cannot be had (then
// why is said once on the standard error and kept in LibCryptoError()). Thread-safe.
const LibCrypto* LoadLibCrypto();
QString LibCryptoError();

namespace testseams {
// The file name handed to the system's loader in place of libcrypto's own ("libcrypto.so.3"), so
// that tests see a library that is missing or lacks a function. Setting it, or clearing it with
// an empty function, makes the next call load again.
using LibCryptoSeam = std::function<QString()>;
void SetLibCryptoSeam(LibCryptoSeam library);
}  // namespace testseams
