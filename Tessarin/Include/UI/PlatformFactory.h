#pragma once

// The platform implementations of the portable window-layer objects. Each portable constructor asks its factory
// for an implementation built around itself and owns what it gets; the implementation points back to its owner
// without owning it. Each factory is defined with the implementation class it makes.

namespace Tessarin::UI {

class IWindow;
class IPanel;
class IControl;
class IButton;
class IListBox;
class IDialog;
class IPalette;
class IFrame;
class IDocumentWindow;
class IMenu;
class IToolbar;
class GLContext;
class IGLContext;
class IGLWindow;
class IGL2D;
class IGL3D;
class IGLFullScreen;
class IGLPBuffer;
class ISplash;

IWindow* CreateWindowImp(IWindow* owner);
IPanel* CreatePanelImp(IPanel* owner);
IControl* CreateControlImp(IControl* owner);
IButton* CreateButtonImp(IButton* owner);
IListBox* CreateListBoxImp(IListBox* owner);
IDialog* CreateDialogImp(IDialog* owner);
IPalette* CreatePaletteImp(IPalette* owner);
IFrame* CreateFrameImp(IFrame* owner);
IDocumentWindow* CreateDocumentWindowImp(IDocumentWindow* owner);
IMenu* CreateMenuImp(IMenu* owner);
IToolbar* CreateToolbarImp(IToolbar* owner);
IGLContext* CreateGLContextImp(GLContext* owner);
IGLWindow* CreateGLWindowImp(IGLWindow* owner);
IGL2D* CreateGL2DImp(IGL2D* owner);
IGL3D* CreateGL3DImp(IGL3D* owner);
IGLFullScreen* CreateGLFullScreenImp(IGLFullScreen* owner);
IGLPBuffer* CreateGLPBufferImp(IGLPBuffer* owner);
ISplash* CreateSplashImp(ISplash* owner);

}  // namespace Tessarin::UI
