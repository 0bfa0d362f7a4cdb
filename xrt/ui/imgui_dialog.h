#pragma once
// A dialog drawn by an ImGuiDrawer: the constructor registers it with the
// drawer, which then calls OnDraw once per UI frame until the dialog is
// destroyed or closed. UI thread only.
//
// Ownership: a dialog is either owned by the code that made it (which
// destroys it to take it away) or, having been made with `new` and left to
// itself, owned by the drawer once it calls Close. Close is for the second
// kind only.

struct ImGuiIO;

namespace xrt::ui {

class ImGuiDrawer;

class ImGuiDialog {
 public:
  explicit ImGuiDialog(ImGuiDrawer* drawer);
  virtual ~ImGuiDialog();
  ImGuiDialog(const ImGuiDialog&) = delete;
  ImGuiDialog& operator=(const ImGuiDialog&) = delete;

  // Null once the drawer has gone.
  ImGuiDrawer* imgui_drawer() const { return drawer_; }

  // True while the dialog takes the player's input (the game then reads its
  // controllers as at rest).
  virtual bool WithholdsInput() const = 0;

  // True while the dialog's picture changes without input (a job's
  // progress, a clock, lines coming in): the drawer then wants a new frame
  // after each one. A dialog that changes only with input answers false
  // while it waits, so that a window with nothing else to show can wait for
  // the next event. Asked after each frame the dialog drew.
  virtual bool Animates() const { return true; }

  // Stops drawing the dialog: OnClose runs now, and the drawer destroys the
  // dialog once afterwards on the UI thread. Later calls do nothing.
  void Close();
  bool closing() const { return closing_; }

 protected:
  virtual void OnClose() {}
  virtual void OnDraw(ImGuiIO& io) = 0;

 private:
  friend class ImGuiDrawer;

  ImGuiDrawer* drawer_;
  bool closing_ = false;
  // Set by the drawer at the first Draw after the dialog was made, when it is
  // known to be fully constructed; until then the drawer doesn't ask it
  // anything.
  bool constructed_ = false;
};

}  // namespace xrt::ui
