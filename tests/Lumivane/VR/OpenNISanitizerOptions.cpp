// OpenNI 1.5 frees some of its own blocks with a delete of another size or with free(), and keeps blocks of its
// module registry until the process ends. Neither is ours to mend: the sanitizer run of this program excuses
// exactly those, and only inside OpenNI's libraries.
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

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOpenNI.so\nleak:libnimMockNodes.so\nleak:libnimRecorder.so\nleak:libnimCodecs.so\n"
           "leak:libXnDeviceSensorV2.so\nleak:libXnDeviceFile.so\nleak:libXnCore.so\nleak:libXnDDK.so\n"
           "leak:libXnFormats.so\nleak:libusb\n";
}
#endif
#undef LUMIVANE_VR_ASAN
