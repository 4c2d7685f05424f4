#pragma once
// The text viewer `Reader`: one text file of the source directory shown whole in a full-screen
// window, opened only by the file manager's READ, which names the file in ViewFileName.

#include <string>

#include "engine/module.h"
#include "pc/config.h"
#include "pc/dos/dos.h"

namespace filemgr {

// The one value the file manager and the viewer share: the full path of the file to show.
struct ViewerShare {
    std::string ViewFileName;
};

// Files this long or longer are never shown.
inline constexpr std::size_t ViewerLimit = 32768;

struct ReaderControls {
    engine::Form& Reader;
    engine::TextBox& Text1;
    engine::CommandButton& exitbut;
};

class Reader : public engine::Module<Reader, ReaderControls> {
  public:
    Reader(engine::Engine& e, pc::Dos& dos, ViewerShare& share,
           pc::LineEnds lineEnds = pc::LineEnds::Host);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Reader_Load();
    void exitbut_Click();

  private:
    pc::Dos& dos_;
    ViewerShare& share_;
    pc::LineEnds lineEnds_;
};

// Whether a lone LF ends a line of the file at path, as it does in files kept on Linux: on a
// host drive unless the machine keeps DOS's line ends everywhere; never on a diskette image,
// where files are DOS's own.
bool LfEndsLines(pc::Dos& dos, std::string_view path, pc::LineEnds lineEnds);

// The whole file as text, or nothing when it cannot be read whole as text: 32,768 bytes or
// more, a Ctrl-Z anywhere in it, or a read that fails.
std::optional<std::string> ReadWholeText(pc::Dos& dos, std::string_view path);

}  // namespace filemgr
