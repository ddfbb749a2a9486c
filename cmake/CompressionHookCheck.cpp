// Built and run by cmake/CompressionHook.cmake with the build's flags, linked against a static
// library holding the program's own definition of zlib's deflateInit_
// (src/platform/widgets/PdfCompression.cpp), as the program takes it: exits with 0 when the dynamic
// linker finds that definition first, as the shared libraries of the program will.
#include "platform/widgets/PdfCompression.h"

#include <dlfcn.h>
#include <zlib.h>

int main()
{
    // A level held, as the report printing holds one: the hook's object is taken from the library
    // for it, as the program's reports take it.
    const PdfCompression::Level level(3);
    // A deflate stream made and ended, so that a static zlib's own entry is linked in too.
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return 2;
    deflateEnd(&stream);
    return dlsym(RTLD_DEFAULT, "deflateInit_") == reinterpret_cast<void*>(&deflateInit_) ? 0 : 1;
}
