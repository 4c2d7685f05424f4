#pragma once
// The typed controls of a live form. An app binds them once when its form loads:
//
//   struct Controls {
//       engine::DriveListBox& Drive1;
//       engine::DirListBox& Dir1;
//       engine::ControlArray<engine::CommandButton> cmdNumber;
//   };
//   Controls c{.Drive1 = form.get<engine::DriveListBox>("Drive1"),
//              .Dir1 = form.get<engine::DirListBox>("Dir1"),
//              .cmdNumber = form.array<engine::CommandButton>("cmdNumber")};
//
// A misspelt name or a wrong kind throws EngineError at that moment. Setters take effect on
// the screen at once and raise the events they imply before returning (setPath raises
// Change, setDrive raises Change, a file list's setPath raises PathChange). Handlers are
// plain callables attached per control and event; an element of a control array passes its
// Index. Booleans read as bool here; the program's -1/0 view is the app's to make.

#include "engine/basic_controls.h"
#include "engine/control.h"
#include "engine/dos_lists.h"
#include "engine/list_controls.h"
#include "engine/text_box.h"

namespace engine {

// Friendlier names the apps' binding structs may use.
using Button = CommandButton;
using DriveList = DriveListBox;
using DirList = DirListBox;
using FileList = FileListBox;

}  // namespace engine
