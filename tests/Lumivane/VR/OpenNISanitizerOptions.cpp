// OpenNI 1.5 frees some of its own blocks with a delete of another size or with free(): not ours to mend, so the
// sanitizer run of the scanner device programs leaves out those two checks. (The blocks OpenNI keeps to the end
// of the process are excused, inside its libraries only, by the program-wide leak suppressions of Platform.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVANE_VR_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LUMIVANE_VR_ASAN 1
#endif

#ifdef LUMIVANE_VR_ASAN
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
}

#endif
#undef LUMIVANE_VR_ASAN
