// Declarations of the hash containers of ktl_containers.h, with their default key traits: enough for
// a header that names a KTL_HASH_LITE or KTL_HASH_SET_LITE by pointer or reference. A file that
// builds, reads or walks one includes ktl_containers.h.
#pragma once

namespace platform {
template <class K, class>
struct KTL_HASH_LITE_KEY;
}  // namespace platform

template <class K, class V, class TRAITS = platform::KTL_HASH_LITE_KEY<K, void>>
class KTL_HASH_LITE;

template <class K, class TRAITS = platform::KTL_HASH_LITE_KEY<K, void>>
class KTL_HASH_SET_LITE;
