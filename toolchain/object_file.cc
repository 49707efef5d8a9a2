/*
 * Turns the bytes of a big-endian 68000 ELF32 object into one flat code image, a BSS size, and
 * symbols and relocations expressed in that image's offsets. ReadObject checks the header, reads
 * the section table, then places the sections; the resulting SectionPlaces map tells the later
 * steps how far each section moved. Symbols must be read before relocations, because a
 * relocation's symbol number is checked against the list already filled.
 */
#include "toolchain/object_file.h"

#include <map>

namespace toolchain {

namespace {

constexpr uint32_t kSectionSymbols = 2, kSectionRela = 4, kSectionNoBits = 8, kSectionRel = 9;
constexpr uint32_t kFlagAlloc = 2;
constexpr uint16_t kIndexAbsolute = 0xfff1, kIndexCommon = 0xfff2;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint32_t U8(size_t at) const {
    Need(at, 1);
    return static_cast<unsigned char>(bytes_[at]);
  }
  uint32_t U16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
  uint32_t U32(size_t at) const { return U16(at) << 16 | U16(at + 2); }
  std::string_view Block(size_t at, size_t size) const {
    Need(at, size);
    return bytes_.substr(at, size);
  }
  std::string Text(size_t at) const {
    std::string text;
    while (U8(at) != 0) text += static_cast<char>(U8(at++));
    return text;
  }
  size_t size() const { return bytes_.size(); }

 private:
  void Need(size_t at, size_t size) const {
    // Testing `at` first keeps the subtraction from wrapping, and subtracting rather than adding
    // keeps a huge size from overflowing past the check.
    if (at > bytes_.size() || size > bytes_.size() - at) throw ObjectError("the object file is cut short");
  }
  std::string_view bytes_;
};

struct Section {
  std::string name;
  uint32_t type = 0, flags = 0, offset = 0, size = 0, link = 0, info = 0;
};

// Takes two passes, since the table of names is itself one of the sections: its offset is known
// only after the headers are read.
std::vector<Section> ReadSections(const Reader& r) {
  const uint32_t table = r.U32(0x20), entry = r.U16(0x2e), count = r.U16(0x30), names = r.U16(0x32);
  // An ELF32 section header takes 40 bytes; larger entries are accepted and stepped over by their
  // stated size. A count of 0 fails here too, as no name index lies below it.
  if (entry < 40 || names >= count) throw ObjectError("the object file has no section table");
  std::vector<Section> sections(count);
  for (uint32_t i = 0; i < count; i++) {
    const size_t at = table + static_cast<size_t>(i) * entry;
    Section& s = sections[i];
    s.type = r.U32(at + 4);
    s.flags = r.U32(at + 8);
    s.offset = r.U32(at + 16);
    s.size = r.U32(at + 20);
    s.link = r.U32(at + 24);
    s.info = r.U32(at + 28);
    s.name = std::to_string(r.U32(at));  // the number until the names are read
  }
  const Section& name_table = sections[names];
  for (Section& s : sections) s.name = r.Text(name_table.offset + std::stoul(s.name));
  return sections;
}

}  // namespace

const ObjectSymbol* ObjectFile::Find(std::string_view name) const {
  for (const ObjectSymbol& s : symbols) {
    if (!s.section && s.name == name) return &s;
  }
  return nullptr;
}

namespace {

using SectionPlaces = std::map<uint32_t, std::pair<Place, uint32_t>>;

// Where each section's bytes go: the code (text, then data) or the BSS.
SectionPlaces PlaceSections(const Reader& r, const std::vector<Section>& sections, ObjectFile& object) {
  SectionPlaces base;
  int text = -1, data = -1;
  for (uint32_t i = 0; i < sections.size(); i++) {
    const Section& s = sections[i];
    if ((s.flags & kFlagAlloc) == 0) continue;
    if (s.name == ".text") {
      text = static_cast<int>(i);
    } else if (s.name == ".data") {
      data = static_cast<int>(i);
    } else if (s.name == ".bss") {
      base[i] = {Place::kBss, 0};
      object.bss_size = s.size;
    } else if (s.size != 0) {
      throw ObjectError("section " + s.name + " cannot go into a program file (only text, data and bss)");
    }
  }
  // Text goes first whatever the table's order, which is why the loop above only noted the
  // indexes. With 5 bytes of text, one zero is added and the data's base becomes 6.
  for (int index : {text, data}) {
    if (index < 0) continue;
    const Section& s = sections[index];
    if (object.code.size() % 2 != 0) object.code += '\0';
    base[index] = {Place::kCode, static_cast<uint32_t>(object.code.size())};
    if (s.type == kSectionNoBits) {
      object.code.append(s.size, '\0');
    } else {
      object.code.append(r.Block(s.offset, s.size));
    }
  }
  return base;
}

void ReadSymbols(const Reader& r, const std::vector<Section>& sections, const SectionPlaces& base, ObjectFile& object) {
  for (const Section& s : sections) {
    if (s.type != kSectionSymbols) continue;
    const Section& names = sections.at(s.link);
    // Starts at the second entry, as ELF reserves the first for a null symbol; symbol n of the
    // file is therefore symbols[n - 1].
    for (uint32_t at = s.offset + 16; at + 16 <= s.offset + s.size; at += 16) {
      ObjectSymbol symbol;
      symbol.name = r.Text(names.offset + r.U32(at));
      symbol.value = r.U32(at + 4);
      const uint32_t info = r.U8(at + 12), index = r.U16(at + 14);
      // The high four bits are the binding, 0 for local, so weak symbols count as global; the low
      // four are the type, 3 for a section.
      symbol.global = (info >> 4) != 0;
      symbol.section = (info & 15) == 3;
      if (index == kIndexAbsolute) {
        symbol.place = Place::kAbsolute;
      } else if (index == kIndexCommon) {
        throw ObjectError("common symbol " + symbol.name + " cannot go into a program file");
      } else if (auto found = base.find(index); found != base.end()) {
        symbol.place = found->second.first;
        // Symbol values are offsets into their own section: 4 in data based at 6 becomes 10 in the
        // code.
        symbol.value += found->second.second;
      } else if (index != 0) {
        symbol.place = Place::kAbsolute;  // a section that holds nothing
      }
      object.symbols.push_back(symbol);
    }
  }
}

void ReadRelocations(const Reader& r, const std::vector<Section>& sections, const SectionPlaces& base,
                     ObjectFile& object) {
  for (const Section& s : sections) {
    if (s.type == kSectionRel) throw ObjectError("relocations without addends cannot be read");
    if (s.type != kSectionRela || s.size == 0) continue;
    auto target = base.find(s.info);
    // Relocations of a section left out of the image, such as debug data, also end here rather
    // than being skipped.
    if (target == base.end() || target->second.first != Place::kCode) {
      throw ObjectError("relocations of section " + sections.at(s.info).name + " cannot go into a program file");
    }
    for (uint32_t at = s.offset; at + 12 <= s.offset + s.size; at += 12) {
      ObjectRelocation rel;
      rel.offset = r.U32(at) + target->second.second;
      const uint32_t info = r.U32(at + 4);
      rel.type = static_cast<uint8_t>(info & 0xff);
      // The symbol number sits above the type byte: info 0x0501 is type 1 and symbol 5, stored as
      // index 4. Number 0, the null symbol, is refused.
      if ((info >> 8) == 0 || (info >> 8) > object.symbols.size()) throw ObjectError("a relocation names no symbol");
      rel.symbol = (info >> 8) - 1;
      rel.addend = static_cast<int32_t>(r.U32(at + 8));
      object.relocations.push_back(rel);
    }
  }
}

}  // namespace

ObjectFile ReadObject(std::string_view bytes) {
  const Reader r(bytes);
  // The size test comes first, so a file shorter than the 52-byte ELF32 header gets this message
  // instead of Reader's.
  if (r.size() < 52 ||
      bytes.compare(0, 4,
                    "\x7f"
                    "ELF") != 0 ||
      r.U8(4) != 1 || r.U8(5) != 2) {
    throw ObjectError("not an object file of the 68000 (big-endian ELF32)");
  }
  if (r.U16(0x10) != 1 || r.U16(0x12) != 4) throw ObjectError("not a relocatable object file of the 68000");
  const std::vector<Section> sections = ReadSections(r);
  ObjectFile object;
  const SectionPlaces base = PlaceSections(r, sections, object);
  ReadSymbols(r, sections, base, object);
  ReadRelocations(r, sections, base, object);
  return object;
}

}  // namespace toolchain
