/*
 * Turns a cable's name into a kind and a device, then opens it behind one byte-link interface. A
 * parallel cable goes through CalculatorLink, which handshakes each bit with timed waits; the
 * other kinds open a byte cable and wrap it in a StreamLink. After a successful Open just one of
 * the two paths is filled, and link() and the destructor choose by testing parallel_.
 */
#include "link/cables.h"

namespace calclink {

bool ParseCable(const std::string& text, CableSpec* spec, std::string* error) {
  // Only the first colon splits, so socket:/tmp/a:b keeps /tmp/a:b as its path.
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  const bool has_rest = colon != std::string::npos;
  if (kind == "parallel") {
    // A bare "parallel" means port 0, but "parallel:" is refused, as are three digits or more;
    // "parallel:12" gives /dev/parport12.
    if (has_rest && (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 2)) {
      *error = "parallel:N needs the number of the port (parallel:0 is /dev/parport0)";
      return false;
    }
    *spec = {CableSpec::kParallel, "/dev/parport" + (has_rest ? rest : std::string("0"))};
    return true;
  }
  if (kind == "silverlink" && !has_rest) {
    *spec = {CableSpec::kSilverLink, ""};
    return true;
  }
  if ((kind == "blacklink" || kind == "graylink" || kind == "socket") && !rest.empty()) {
    *spec = {kind == "blacklink"  ? CableSpec::kBlackLink
             : kind == "graylink" ? CableSpec::kGrayLink
                                  : CableSpec::kSocket,
             rest};
    return true;
  }
  *error = "Unknown cable \"" + text + "\": parallel[:N], silverlink, blacklink:DEVICE, graylink:DEVICE or socket:PATH";
  return false;
}

std::unique_ptr<OpenedCable> OpenedCable::Open(const CableSpec& spec, timer::MsTimer& timer, std::string* error) {
  std::unique_ptr<OpenedCable> cable(new OpenedCable);
  switch (spec.kind) {
    case CableSpec::kParallel:
      cable->parallel_ = std::make_unique<CalculatorLink>(timer);
      cable->parallel_->SelectDevice(spec.device);
      if (!cable->parallel_->Open(error)) {
        // The port menu's override variables do not apply to a port named
        // by its number.
        const std::string menu_hint = "or set VEXEL_PARPORT_378/_3BC";
        // The replacement depends on the exact wording of the hint; an error without it passes
        // through unchanged.
        if (const std::size_t at = error->find(menu_hint); at != std::string::npos)
          error->replace(at, menu_hint.size(), "or name another port (parallel:N)");
        return nullptr;
      }
      return cable;
    case CableSpec::kSocket:
      cable->bytes_ = bytecable::ConnectSocket(spec.device, error);
      break;
    case CableSpec::kSilverLink:
      cable->bytes_ = bytecable::OpenLibraryCable(bytecable::Kind::kSilverLink, "", error);
      break;
    case CableSpec::kBlackLink:
      cable->bytes_ = bytecable::OpenLibraryCable(bytecable::Kind::kBlackLink, spec.device, error);
      break;
    case CableSpec::kGrayLink:
      cable->bytes_ = bytecable::OpenLibraryCable(bytecable::Kind::kGrayLink, spec.device, error);
      break;
  }
  if (!cable->bytes_) return nullptr;
  // The StreamLink works on the cable that bytes_ owns; bytes_ is declared before stream_, so
  // destruction takes the stream first.
  cable->stream_ = std::make_unique<StreamLink>(*cable->bytes_);
  return cable;
}

OpenedCable::~OpenedCable() {
  if (parallel_) parallel_->Close();
}

ByteLink& OpenedCable::link() {
  if (parallel_) return parallel_->link();
  return *stream_;
}

}  // namespace calclink
