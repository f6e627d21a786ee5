// The module's application object: the Qt application that its dialogs and
// message boxes need, and the host window that owns them. In the Windows DLL
// there is no Qt: boxes are the system's, and AttachToOwner has no use.
#pragma once

#include <cstdint>

class QWidget;

namespace veldar::vcl {

// Makes the host's window the owner of the module's boxes and dialogs.
void SetOwnerWindow(std::int32_t window);
std::int32_t OwnerWindow();

// A native dialog of the module while it is shown: the boxes asked from it
// are owned by it, so a question is modal over the dialog, not beside it.
class OpenDialog {
  public:
    explicit OpenDialog(std::intptr_t window);
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

  private:
    std::intptr_t window_;
};

// The window that owns a box now: the dialog opened last of those still
// open, else the host's window.
std::intptr_t BoxOwner();

// True when a window system can be reached, or Qt was told a platform. When
// the environment names one, this makes the application object to find out.
// On Windows: the process runs on a visible desktop, not in a service's
// hidden one, where a box would wait unseen.
bool HasDisplay();

// Creates the Qt application on the calling thread when none exists yet
// (Windows needs none).
void EnsureApplication();

// Makes the owner window the transient parent of a top-level widget, where the
// window system knows that window.
void AttachToOwner(QWidget& widget);

// The busy cursor while a statement runs; the normal one comes back when it
// goes. Does nothing without an application object.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void Restore();  // the normal cursor at once

  private:
    bool shown_ = false;
};

}  // namespace veldar::vcl
