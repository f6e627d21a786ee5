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
