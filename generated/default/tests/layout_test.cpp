/*
 * Implements the fixture the layout tests share. Its constructor puts the constants and key texts
 * the routines read into guest memory and replaces printing and aborting with versions a test can
 * observe. The other methods build layouts, vectors, libraries and packed trees directly in guest
 * memory and return their addresses, or read strings back out.
 */
#include "generated/default/tests/layout_test.h"

#include <utility>

#include "generated/default/data/packed_tree.h"
#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {
LayoutTest::LayoutTest() {
  for (const auto& [symbol, value] : kLayoutFloats) Poke<float>(Addr(symbol), value);
  Poke<double>(Addr(sym::ZeroDouble), 0.0);
  for (const auto& [symbol, text] : kLayoutKeyTexts) PokeText(symbol, text);

  RegisterRoutine(ThisImage(), sym::printf, [this](PPCContext& ctx, uint8_t*) {
    // The first two arguments, from r3 and r4, are kept as raw words and not formatted.
    printed_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
  });
  // abort() ends the program: here it ends the routine under test.
  RegisterRoutine(ThisImage(), sym::abort, [this](PPCContext&, uint8_t*) {
    // The count is raised before the throw, because nothing after the throw runs. The exception
    // leaves the routine, as the real call would not return either.
    ++aborts_;
    throw GameAborted{};
  });
}

std::vector<std::string> LayoutTest::Strings(uint32_t vector) {
  std::vector<std::string> out;
  // Strings lie one after another between the addresses at +12 and +16, in steps of the string's
  // size.
  for (uint32_t at = Peek<uint32_t>(vector + 12); at < Peek<uint32_t>(vector + 16); at += sizeof(GuestString)) {
    out.push_back(ReadString(at));
  }
  return out;
}

std::string LayoutTest::ReadCString(uint32_t at) {
  std::string out;
  for (; Peek<uint8_t>(at); ++at) out.push_back(char(Peek<uint8_t>(at)));
  return out;
}

void LayoutTest::PokeText(DataSymbol symbol, const std::string& text) {
  const uint32_t at = Addr(symbol);
  for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
  // The closing zero is written separately because text.size() does not include it.
  Poke<uint8_t>(at + uint32_t(text.size()), 0);
}

uint32_t LayoutTest::NewLayout(uint32_t parts) {
  const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
  const uint32_t storage = HeapAlloc(parts * kLayoutPartSize);
  const uint32_t vector = layout + offsetof(AnimatedLayout, parts);
  // No constructor runs here, so the vector's proxy block is supplied by hand.
  Poke<uint32_t>(vector, HeapAlloc(4));
  Poke<uint32_t>(vector + 12, storage);
  Poke<uint32_t>(vector + 16, storage + parts * kLayoutPartSize);
  Poke<uint32_t>(vector + 20, storage + parts * kLayoutPartSize);
  // Parts form a chain, each the child of the one before: with four parts, the parents of 1, 2 and
  // 3 are 0, 1 and 2. The root's parent field is not written.
  for (uint32_t i = 1; i < parts; ++i) Poke<int32_t>(Part(layout, i) + offsetof(LayoutPart, parent), int32_t(i) - 1);
  return layout;
}

uint32_t LayoutTest::Part(uint32_t layout, uint32_t i) {
  return Peek<uint32_t>(layout + offsetof(AnimatedLayout, parts) + 12) + i * kLayoutPartSize;
}

void LayoutTest::SetWords(uint32_t vector, const std::vector<uint32_t>& words) {
  // The extra word keeps the request above zero bytes for an empty list. It lies beyond the end
  // address, so it does not count as capacity. Storage the vector had before is not freed.
  const uint32_t storage = HeapAlloc(uint32_t(words.size()) * 4 + 4);
  for (size_t i = 0; i < words.size(); ++i) Poke<uint32_t>(storage + 4 * uint32_t(i), words[i]);
  Poke<uint32_t>(vector + 12, storage);
  Poke<uint32_t>(vector + 16, storage + 4 * uint32_t(words.size()));
  Poke<uint32_t>(vector + 20, storage + 4 * uint32_t(words.size()));
}

void LayoutTest::SeedDefinitionTexts() {
  for (const auto& [symbol, text] : kDefinitionTexts) PokeText(symbol, text);
  // This symbol holds the address of a text, not the characters, so it gets a pointer to a new
  // string.
  Poke<uint32_t>(Addr(sym::DefinitionTargetText), String(kDefinitionTarget));
  Poke<float>(Addr(sym::DefinitionVersion), kDefinitionVersion);
}

uint32_t LayoutTest::NewLibrary(const std::vector<uint32_t>& trees) {
  const uint32_t library = HeapAlloc(sizeof(FourPartObject));
  const uint32_t records = HeapAlloc(uint32_t(trees.size() * sizeof(LoadedDefinition)) + 4);
  for (size_t i = 0; i < trees.size(); ++i) {
    // Just the tree address of each record is filled in.
    Poke<uint32_t>(records + uint32_t(i * sizeof(LoadedDefinition)) + offsetof(LoadedDefinition, tree), trees[i]);
  }
  const uint32_t vector = library + offsetof(FourPartObject, definitions);
  Poke<uint32_t>(vector + 12, records);
  Poke<uint32_t>(vector + 16, records + uint32_t(trees.size() * sizeof(LoadedDefinition)));
  Poke<uint32_t>(vector + 20, records + uint32_t(trees.size() * sizeof(LoadedDefinition)));
  return library;
}

uint32_t LayoutTest::Open(const testing::Bytes& file) {
  const uint32_t data = HeapAlloc(uint32_t(file.size()));
  // Bytes are copied singly, so the file's own byte order is kept as it is.
  for (size_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + uint32_t(i), file[i]);
  const uint32_t tree = HeapAlloc(sizeof(PackedTree));
  Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));
  return tree;
}

uint32_t LayoutTest::Ref(uint32_t tree, uint32_t node) {
  const uint32_t ref = Alloc(sizeof(PackedNode));
  // A node reference is two words, the tree's address followed by the node.
  Poke<uint32_t>(ref, tree);
  Poke<uint32_t>(ref + 4, node);
  return ref;
}

uint32_t LayoutTest::Root(uint32_t tree) {
  const uint32_t ref = Ref();
  Call(sym::PackedTree_GetRoot, ref, tree);
  return ref;
}

uint32_t LayoutTest::Find(uint32_t container, const std::string& key) {
  const uint32_t out = Ref();
  // A key that is not found gives 0 in place of a reference, so callers that are not sure of the
  // key have to check before reading through it.
  return Call<uint32_t>(sym::PackedTree_Find, container, String(key), out) ? out : 0;
}

uint32_t LayoutTest::Child(uint32_t container, uint32_t index) {
  const uint32_t out = Ref();
  // The routine's result is not looked at, so the index has to be one the container has.
  Call(sym::PackedTree_GetChildAt, out, container, index);
  return out;
}

}  // namespace orvane::main_image
