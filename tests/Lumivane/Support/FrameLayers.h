#pragma once

#include <mutex>
#include <vector>

namespace LumivaneTest {

// The scene and overlay layers a view draws, frame by frame: the frame being drawn is written down as its layers
// come, and handed over whole when it ends, so a test reads only finished frames.
template <typename Scene, typename Overlay>
class FrameLayers {
public:
    void BeginFrame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scene.clear();
        m_overlays.clear();
    }
    void AddScene(Scene layer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scene.push_back(layer);
    }
    void AddOverlay(Overlay layer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overlays.push_back(layer);
    }
    void EndFrame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastScene = m_scene;
        m_lastOverlays = m_overlays;
    }
    std::vector<Scene> LastScene()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastScene;
    }
    std::vector<Overlay> LastOverlays()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastOverlays;
    }

private:
    std::mutex m_mutex;
    std::vector<Scene> m_scene, m_lastScene;
    std::vector<Overlay> m_overlays, m_lastOverlays;
};

}  // namespace LumivaneTest
