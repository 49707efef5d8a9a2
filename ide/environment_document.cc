// The edited file: loading, saving (and the questions before it), and the
// recovery file of an editor that was ended.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ide/environment.h"
#include "ide/environment_parts.h"
#include "ide/send_text.h"
#include "ide/text_file.h"
#include "platform/dos.h"

namespace ide {

// Moves the edited text between the editor and its files, and asks before steps that could lose
// some of it. LoadFile records what it learned about the file: read-only, cut, Tabs, line ends and
// stamp. SaveFile turns most of that into questions, and WriteText, where SaveFile and SaveAs both
// end, brings it up to date after a successful write. WriteRecovery puts unsaved text into the
// first of RecoveryPlaces that takes it; OfferRecovery searches the same list for file_name_,
// which must be set by then.
std::string RecoveryName(const std::string& file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  const std::size_t dot = file_name.rfind('.');
  // A dot counts only in the last part of the path: A.PAS becomes A.RCV, but SRC.V2/MAIN has no
  // extension and becomes SRC.V2/MAIN.RCV.
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? file_name.substr(0, dot) : file_name) + ".RCV";
}

std::vector<std::string> Environment::RecoveryPlaces(const std::string& file_name) const {
  std::vector<std::string> places = {RecoveryName(file_name)};
  if (!options_.recovery_folder.empty()) {
    // The source's whole path names the file there, so sources of the
    // same name in two folders do not meet.
    std::string host = dos::HostPath(file_name);
    // Made absolute and with its slashes replaced, the path serves as a single file name:
    // /src/A.PAS becomes !src!A.RCV in the recovery folder.
    if (host.empty() || host[0] != '/') host = dos::CurrentDirectory() + "/" + host;
    for (char& c : host) {
      if (c == '/') c = '!';
    }
    places.push_back(options_.recovery_folder + "/" + RecoveryName(host));
  }
  return places;
}

std::string Environment::FindRecovery(const std::string& file_name) const {
  for (const auto& place : RecoveryPlaces(file_name)) {
    if (dos::FileExists(place)) return place;
  }
  return "";
}

void Environment::OfferRecovery() {
  const std::string rcv = FindRecovery(file_name_);
  if (rcv.empty()) return;
  RedrawView();  // the file as it is on disk, behind the question
  const bool beside = rcv == RecoveryName(file_name_);
  const char answer = Ask(" Recovery",
                          (beside ? rcv : std::string("A recovery file")) + " holds unsaved text of " + file_name_ +
                              " from a session that was ended. Open it? (Y/N, D deletes it)",
                          "YND");
  if (answer == 'D') {
    ::unlink(dos::HostPath(rcv).c_str());
    Message(" " + rcv + " is deleted");
    return;
  }
  if (answer != 'Y') {
    Message(" " + rcv + " is kept; it is offered again at the next start");
    return;
  }
  // Read into a store of its own, so a recovery file that cannot be read leaves the open text as
  // it is.
  LineStore recovered;
  const LoadResult r = LoadText(rcv, recovered);
  if (!r.ok) {
    Message(" " + IoErrorText(r.error) + ": " + rcv);
    return;
  }
  editor_.store() = recovered;
  editor_.set_utf8(r.utf8);
  editor_.NewText();
  editor_.CursorHome();
  // The recovered text is not yet on disk under file_name_. Marked as modified, it is asked about
  // by OfferSave and written again by WriteRecovery; the recovery file itself stays until
  // WriteText succeeds.
  editor_.set_modified(true);
  Message(" The text of " + rcv + " is open; F2 saves it as " + file_name_);
}

std::string Environment::WriteRecovery() {
  if (!editor_.modified()) return "";
  const std::string bytes = SavedBytes(editor_.store(), line_end_);
  for (const auto& place : RecoveryPlaces(file_name_)) {
    // Only the recovery folder is created, open to its owner alone. The result is not checked: the
    // folder may exist already, and if it cannot be made, ReplaceFile fails and the place is
    // passed over.
    if (place != RecoveryName(file_name_)) ::mkdir(dos::HostPath(options_.recovery_folder).c_str(), 0700);
    if (ReplaceFile(place, bytes.data(), bytes.size()).ok) return place;
  }
  return "";
}

bool Environment::LoadFile(const std::string& name, const std::string& as) {
  if (IsCalculatorText(name)) return LoadCalculatorText(name);
  too_long_.clear();
  const LoadResult r = LoadText(name, editor_.store());
  if (!r.ok && r.long_line > 0) {
    // Opened, the line could only be cut, and saving would lose the rest.
    last_load_error_ = dos::kFileAccessDenied;
    too_long_ = " " + name + " is not opened: its line " + std::to_string(r.long_line) + " is longer than " +
                std::to_string(kLineLength) + " characters";
    Message(" " + name + " is not opened: its line " + std::to_string(r.long_line) + " is longer than " +
            std::to_string(kLineLength) + " characters");
    return false;
  }
  if (!r.ok) {
    last_load_error_ = r.error;
    Message(r.error == dos::kFileNotFound ? " File not found: " + name : " " + IoErrorText(r.error) + ": " + name);
    return false;
  }
  editor_.set_utf8(r.utf8);
  // The kit's template is read, never saved over: it is no read-only file
  // of the user's.
  read_only_ = r.read_only && (as.empty() || as == name);
  const std::string shown = as.empty() ? name : as;
  // The upper case matters to SaveFile, which compares names exactly: its read-only test and its
  // questions apply only to a name spelled as in file_name_.
  file_name_ = dos::UpperCase(shown);
  shown_name_ = shown;
  editor_.NewText();
  editor_.CursorHome();
  editor_.set_modified(false);
  DrawFileLabel();
  text_cut_ = r.cut();
  tabs_expanded_ = r.tab_lines > 0;
  line_end_ = r.line_end;
  disk_stamp_ = r.stamp;
  std::string what;
  if (read_only_) what = "read-only; F5 saves the text under another name";
  if (r.too_many_lines) {
    what += (what.empty() ? "" : "; ") + std::string("only the first 4001 lines were loaded");
  }
  if (r.tab_lines > 0) {
    what += (what.empty() ? "" : "; ") + std::string("Tabs are shown as blanks and saved as blanks");
  }
  if (!what.empty()) Message(" " + shown + ": " + what);
  return true;
}

bool Environment::SaveFile(const std::string& name) {
  // The template is not overwritten silently.
  if (dos::UpperCase(name) == kTemplate) return SaveAs();
  // ReadOnly is asked again at the save because the file's permissions may have changed since it
  // was loaded.
  if (name == file_name_ && (read_only_ || ReadOnly(name))) return SaveReadOnly(name);
  if (name == file_name_) {
    if (text_cut_ &&
        Ask(" Save...", "The text was cut when it was loaded. Save it over " + name + "? (Y/N)", "YN") != 'Y') {
      return false;
    }
    if (tabs_expanded_ &&
        Ask(" Save...", name + " holds Tabs; saving writes blanks in their place. Save? (Y/N)", "YN") != 'Y') {
      return false;
    }
    const FileStamp now = StampOf(name);
    // A text that had no file and still has none passes without a question. A file that has
    // appeared meanwhile differs in its stamp and gets the first wording; one that has gone gets
    // the second.
    if ((now.exists || disk_stamp_.exists) && now != disk_stamp_ &&
        Ask(" Save...",
            name + (now.exists ? " was changed on disk since it was loaded or saved. Save over it? (Y/N)"
                               : " was removed from disk since it was loaded. Save it again? (Y/N)"),
            "YN") != 'Y') {
      Message(" Not saved; F5 saves under another name");
      return false;
    }
  }
  return WriteText(name);
}

bool Environment::SaveReadOnly(const std::string& name) {
  // Set here as well, since SaveFile can arrive on ReadOnly alone, after a load that found the
  // file writable.
  read_only_ = true;
  DrawFileLabel();
  if (Ask(" Read-only", name + " is read-only: it is not saved over. Save under another name? (Y/N)", "YN") == 'Y') {
    return SaveAs();
  }
  Message(" Not saved: " + name + " is read-only; F5 saves under another name");
  return false;
}

bool Environment::SaveAs() {
  std::string answer;
  if (!FileNameDialog(" Save as...", answer)) return false;
  if (answer.empty()) return false;
  if (!HasDot(answer)) answer += ".PAS";
  if (dos::UpperCase(answer) == kTemplate) {
    Message(" The template is not overwritten; give another name");
    return false;
  }
  // SaveAs does not pass through SaveFile: an existing file, even the edited one, gets this single
  // question, and those about cut text, Tabs and the stamp are not asked.
  if (dos::FileExists(answer) &&
      Ask(" Save as...", answer + (ReadOnly(answer) ? " exists and is read-only." : " exists.") + " Replace it? (Y/N)",
          "YN") != 'Y') {
    return false;
  }
  return WriteText(answer);
}

bool Environment::WriteText(const std::string& target) {
  StatusLine(" Saving...");
  const SaveResult r = SaveText(target, editor_.store(), line_end_);
  if (!r.ok) {
    const std::string why = IoErrorText(r.error);
    Message(" " + why + ": " + target + " is not saved; the text is kept");
    if (Ask(" Save failed", why + ": " + target + " is not saved. Save under another name? (Y/N)", "YN") == 'Y') {
      // SaveAs leads back to WriteText, so the two take turns until a write succeeds or the user
      // gives up.
      return SaveAs();
    }
    Message(" " + why + ": " + target + " is not saved; the text is kept");
    return false;
  }
  // The recovery file of an earlier session is not needed once the text
  // is safe under its own name.
  for (const auto& rcv : RecoveryPlaces(target)) {
    if (dos::FileExists(rcv)) ::unlink(dos::HostPath(rcv).c_str());
  }
  if (target != file_name_) {
    file_name_ = target;
    shown_name_ = target;
  }
  // From here on the text and the file agree, with blanks for Tabs and any cut included, so the
  // flags that made SaveFile ask are cleared. The stamp must be renewed too: against the old one,
  // the next save would take this write for another program's change.
  read_only_ = false;
  editor_.set_modified(false);
  DrawFileLabel();
  text_cut_ = false;
  tabs_expanded_ = false;
  disk_stamp_ = r.stamp;
  const int lines = editor_.store().last_line() + 1;
  Message(" Saved " + target + ": " + std::to_string(lines) + (lines == 1 ? " line" : " lines"));
  return true;
}

bool Environment::OfferSave(const std::string& what) {
  if (!editor_.modified()) return true;
  const char answer = Ask(" Unsaved changes", "Save " + file_name_ + " before " + what + "? (Y/N)", "YN");
  // N goes on without saving. Esc gives 0 and cancels, and so does a Y whose save fails or is
  // called off, so the caller proceeds with unsaved text only after an explicit N.
  if (answer == 'N') return true;
  return answer == 'Y' && SaveFile(file_name_);
}

}  // namespace ide
