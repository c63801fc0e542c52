/*
 * Copies the front colour buffer of the current surface into a vector that belongs to the calling
 * thread. A guard object puts the OpenGL state that steers glReadPixels at known values for the
 * read, and its destructor restores the caller's. A context must be current throughout.
 */
#include "FrameReader.h"

#include <GL/glew.h>

namespace Platform::Detail {

namespace {

// Saves what glReadPixels depends on and sets plain values, restoring the caller's on the way out.
class PackStateGuard {
public:
    PackStateGuard()
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &m_alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &m_rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &m_skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &m_skipPixels);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        // GLEW leaves this pointer null if the function was not loaded. With a pack buffer bound,
        // glReadPixels would take frame.data() as an offset into that buffer instead of an
        // address.
        if (glBindBuffer) {
            glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &m_packBuffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
        // Framebuffer 0 has to be bound before the read buffer is saved and set, as GL_FRONT is
        // valid only there.
        if (glBindFramebuffer) {
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        // The read buffer belongs to the framebuffer: the window's own is the one read and put back.
        glGetIntegerv(GL_READ_BUFFER, &m_readBuffer);
        glReadBuffer(GL_FRONT);
    }
    ~PackStateGuard()
    {
        // Restored while framebuffer 0 is still bound; after the next call it would change the
        // caller's framebuffer instead.
        glReadBuffer(static_cast<GLenum>(m_readBuffer));
        if (glBindFramebuffer)
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_readFramebuffer));
        if (glBindBuffer)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(m_packBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, m_alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, m_rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, m_skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, m_skipPixels);
    }
    PackStateGuard(const PackStateGuard&) = delete;
    PackStateGuard& operator=(const PackStateGuard&) = delete;

private:
    GLint m_alignment = 4, m_rowLength = 0, m_skipRows = 0, m_skipPixels = 0;
    GLint m_readBuffer = GL_FRONT, m_packBuffer = 0, m_readFramebuffer = 0;
};

}  // namespace

const std::vector<unsigned char>& ReadCurrentFrame(int width, int height)
{
    thread_local std::vector<unsigned char> frame;
    // Four bytes a pixel, widened before multiplying: 640 by 480 takes 1,228,800 bytes. Rows are
    // already multiples of 4, so the pack alignment adds no padding.
    frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    PackStateGuard guard;
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

}  // namespace Platform::Detail
