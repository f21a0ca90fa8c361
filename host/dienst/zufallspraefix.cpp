/*
 * Draws 32 bytes from libsodium's generator and returns "/" plus their 43 characters of unpadded
 * base64url.
 */
#include "dienst/zufallspraefix.hpp"

#include <sodium.h>

#include <stdexcept>

namespace dienst {

std::string zufallspraefix() {
    // sodium_init returns 1 when the library is already set up, so repeated calls pass.
    if (sodium_init() < 0) throw std::runtime_error("libsodium lässt sich nicht initialisieren");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return "/" + std::string(text);
}

}  // namespace dienst
