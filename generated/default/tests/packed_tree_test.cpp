/*
 * Runs the guest's packed-tree reader over small files built in memory and checks what it finds,
 * converts, copies and refuses. A TreeBuilder or a hand-written byte array gives the file, Open
 * attaches a reader to it, and Root, Child and Find yield the handles that the getters take. A
 * handle is two words, the tree's address and the node's address, so it goes stale when the tree
 * moves to other blocks. Faults are recorded by the fixture instead of ending the run. The later
 * tests damage the file's bytes and expect an empty, absent or faulting result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/data/packed_tree.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/packed_tree_builder.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::KeyForm;
using testing::TreeBuilder;

class PackedTreeTest : public MainImageTest {
 protected:
  PackedTreeTest() {
    Poke<float>(Addr(sym::ZeroFloat), 0.0f);
    Poke<double>(Addr(sym::ZeroDouble), 0.0);
    // r3 and r4 carry the first two arguments of a guest call: here the address of the message and
    // the one value printed with it.
    RegisterRoutine(ThisImage(), sym::printf, [this](PPCContext& ctx, uint8_t*) {
      faults_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
    // This routine returns, unlike a real abort, so the guest code runs on past the fault. A test
    // may therefore see results, or further faults, from code after the first abort.
    RegisterRoutine(ThisImage(), sym::abort, [this](PPCContext&, uint8_t*) { ++aborts_; });
  }

  // A reader over the file, as the loaders attach one (mode 2).
  uint32_t Open(const Bytes& file) {
    // The bytes go into a heap block of their own, not into Alloc memory, because the ownership
    // tests ask whether this very block is still live after a copy or a release.
    const uint32_t data = HeapAlloc(uint32_t(file.size()));
    for (size_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + uint32_t(i), file[i]);
    const uint32_t tree = HeapAlloc(sizeof(PackedTree));
    Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));
    return tree;
  }
  // The guest routine returns the handle through a hidden first argument, so the handle's address
  // comes before the tree. Child passes its result in the same way, while Find takes its out
  // handle last.
  uint32_t Root(uint32_t tree) {
    const uint32_t handle = Alloc(sizeof(PackedNode));
    Call(sym::PackedTree_GetRoot, handle, tree);
    return handle;
  }
  uint32_t Handle() { return Alloc(sizeof(PackedNode)); }
  // The value node of `key`, or 0 when it is absent.
  uint32_t Find(uint32_t container, const std::string& key) {
    // The out handle is made before the lookup and given up on a miss. Callers can compare the
    // result with 0, since a found value gives the handle's own address.
    const uint32_t out = Handle();
    return Call<uint32_t>(sym::PackedTree_Find, container, String(key), out) ? out : 0;
  }
  uint32_t Child(uint32_t container, uint32_t index) {
    const uint32_t out = Handle();
    Call(sym::PackedTree_GetChildAt, out, container, index);
    return out;
  }
  // Copies guest bytes up to the first zero, which is left out. The address must point to a string
  // that ends, since nothing else stops the loop.
  std::string CString(uint32_t address) {
    std::string out;
    while (uint8_t b = Peek<uint8_t>(address++)) out.push_back(char(b));
    return out;
  }

  std::vector<std::pair<uint32_t, uint32_t>> faults_;  // (message, argument)
  int aborts_ = 0;
};

// Each TEST_P of this suite runs twice, once with a sorted key list and once with a trie, so both
// forms must give the same answers.
class KeyForms : public PackedTreeTest, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(KeyForms, FindsEveryKeyOfAContainer) {
  const std::vector<std::string> keys = {"ab", "abc", "b", "", "\xC3\xA9t\xC3\xA9", "z", "width", "absent"};
  TreeBuilder b(GetParam(), keys);
  std::vector<std::pair<std::string, Bytes>> entries;
  // The last key, "absent", goes into the dictionary but gets no entry, hence the bound i + 1. The
  // values are 100 * i - 7: "ab" holds -7, "abc" 93 and "width" 593, so a mix-up of two entries or
  // a lost sign shows.
  for (size_t i = 0; i + 1 < keys.size(); ++i) entries.push_back({keys[i], testing::Int(int64_t(i) * 100 - 7)});
  const uint32_t tree = Open(b.File(b.Keyed(entries)));
  const uint32_t root = Root(tree);
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const uint32_t value = Find(root, keys[i]);
    ASSERT_NE(value, 0u) << "key '" << keys[i] << "'";
    EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, value), int64_t(i) * 100 - 7);
    // The first word of a value handle is the tree it belongs to.
    EXPECT_EQ(Peek<uint32_t>(value), tree);
  }
  // The marker 0x1234 shows that a failed search leaves the caller's handle alone; the three
  // misses below share it.
  const uint32_t untouched = Handle();
  Poke<uint32_t>(untouched, 0x1234);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_Find, root, String("abd"), untouched), 0u) << "not a key";
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_Find, root, String("a"), untouched), 0u) << "a prefix of keys";
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_Find, root, String("absent"), untouched), 0u)
      << "in the dictionary, not in the container";
  EXPECT_EQ(Peek<uint32_t>(untouched), 0x1234u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_Count, root), keys.size() - 1);
}

// Keys of every length round the one up to which the search measures its
// key once (64 bytes with the zero), and keys that differ from a stored one
// only in their last byte or by one byte more or less.
TEST_P(KeyForms, FindsKeysOfEveryLengthAndNoneBesideThem) {
  // With the closing zero the stored keys take 63, 64, 65, 81 and 81 bytes, so they lie on both
  // sides of the 64-byte limit.
  const std::string k(90, 'k');
  const std::vector<std::string> keys = {k.substr(0, 62), k.substr(0, 63), k.substr(0, 64), k.substr(0, 80),
                                         k.substr(0, 79) + "m"};
  TreeBuilder b(GetParam(), keys);
  // FindKey works on the dictionary of the tree and needs no container, so a null root is enough.
  const uint32_t tree = Open(b.File(testing::Null()));
  for (const std::string& key : keys) {
    const uint32_t id = Alloc(4);
    EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String(key), id), 1u) << key.size();
    EXPECT_EQ(Peek<uint32_t>(id), b.KeyId(key)) << key.size();
  }
  // The near misses hit both ends of the comparison. For example, 79 times 'k' and an 'l' sorts
  // between the two stored 80-byte keys, which end in 'k' and 'm', and the 81-byte ones have a
  // stored key as their prefix.
  const std::string absent[] = {k.substr(0, 61), k.substr(0, 62) + "m", k.substr(0, 65), k.substr(0, 79) + "l",
                                k.substr(0, 81), k.substr(0, 79) + "mk"};
  for (const std::string& key : absent) {
    const uint32_t id = Alloc(4);
    Poke<uint32_t>(id, 0x1234);
    EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String(key), id), 0u) << key.size();
    EXPECT_EQ(Peek<uint32_t>(id), 0x1234u);
  }
}

// Goes round in both directions: id to name, then name back to the same id. The names include a
// shared prefix ("alpha" and "alphabet") and a byte above 0x7F.
TEST_P(KeyForms, NamesEveryKeyId) {
  const std::vector<std::string> keys = {"alpha", "alphabet", "beta", "a key longer than sixteen", "\xFF"};
  TreeBuilder b(GetParam(), keys);
  const uint32_t tree = Open(b.File(testing::Null()));
  for (const std::string& key : keys) {
    const uint32_t name = Alloc(sizeof(GuestString));
    Call(sym::PackedTree_KeyName, name, tree, b.KeyId(key));
    EXPECT_EQ(ReadString(name), key);
    const uint32_t id = Alloc(4);
    EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String(key), id), 1u);
    EXPECT_EQ(Peek<uint32_t>(id), b.KeyId(key));
  }
}

TEST_P(KeyForms, MissingRequiredKeyEndsTheProgramWithTheKey) {
  TreeBuilder b(GetParam(), {"present"});
  // The key is in the dictionary but the root container is empty, so the lookup fails at the
  // container and not at the dictionary.
  const uint32_t root = Root(Open(b.File(b.Keyed({}))));
  // The key's address is kept because the fault record must hold this same pointer, not just equal
  // text.
  const uint32_t key = String("present");
  const uint32_t out = Handle();
  Call(sym::PackedTree_FindOrAbort, out, root, key);
  EXPECT_EQ(aborts_, 1);
  ASSERT_EQ(faults_.size(), 1u);
  EXPECT_EQ(faults_[0], std::pair(Addr(sym::PackedTree_MissingKeyMessage), key));
  // The call came back because abort is replaced, and the tree word of the handle is 0: the caller
  // gets no usable node.
  EXPECT_EQ(Peek<uint32_t>(out), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, KeyForms, ::testing::Values(KeyForm::kSortedList, KeyForm::kTrie),
                         [](const auto& info) { return info.param == KeyForm::kTrie ? "Trie" : "SortedList"; });

// With signed bytes 0x80 would be -128 and sort before 0x7F, which is 127. The list must be in the
// order the search compares by, or keys above 0x7F would not be found.
TEST_F(PackedTreeTest, SortedKeysOrderAsUnsignedBytes) {
  TreeBuilder b(KeyForm::kSortedList, {"\x7F", "\x80", "\xFF", "A"});
  EXPECT_LT(b.KeyId("\x7F"), b.KeyId("\x80"));
  const uint32_t root = Root(Open(b.File(b.Keyed({{"\x80", testing::Int(1)}, {"\xFF", testing::Int(2)}}))));
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Find(root, "\xFF")), 2);
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Find(root, "\x80")), 1);
}

TEST_F(PackedTreeTest, SortedListEntriesAreKeyNodesFollowedByTheirValues) {
  TreeBuilder b(KeyForm::kSortedList, {"k"});
  const uint32_t root = Root(Open(b.File(b.Keyed({{"k", testing::Int(5)}}))));
  // GetChildAt on a keyed container gives the whole entry, not its value. The handle's second
  // word, at offset 4, is the address of the key node, an integer node that holds the key id.
  const uint32_t entry = Child(root, 0);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_ReadIntC, Peek<uint32_t>(entry + 4)), b.KeyId("k"));
}

// One stored node with the results of the type query and the three conversions. The types met here
// are 1 for a boolean, 2 for an integer and 3 for a real; the tests further down show 0 for null
// and 4 for a string.
struct ValueCase {
  std::string name;
  Bytes node;
  uint32_t type;
  int64_t as_int;
  float as_float;
  uint32_t as_bool;
};

class Values : public PackedTreeTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(Values, ConvertAsTheReadersDo) {
  const ValueCase& p = GetParam();
  TreeBuilder b(KeyForm::kSortedList, {});
  const uint32_t value = Child(Root(Open(b.File(b.Indexed({p.node})))), 0);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetType, value), p.type);
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, value), p.as_int);
  const float as_float = Call<float>(sym::PackedTree_GetFloat, value);
  // NaN compares unequal to itself, so EXPECT_EQ could not pass for that case.
  if (std::isnan(p.as_float)) {
    EXPECT_TRUE(std::isnan(as_float));
  } else {
    EXPECT_EQ(as_float, p.as_float);
  }
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetBool, value), p.as_bool);
  // Booleans, integers and reals convert into one another without a fault; a null node does not,
  // as TypeFaultsEndTheProgram shows.
  EXPECT_EQ(aborts_, 0);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An integer node may have no payload at all ({4} is zero), and a short payload is sign-extended:
// 5, 0xFF gives -1. Floats near 123456789 are 8 apart, hence -123456792. The value 1 << 32 has a
// zero low word, so a truth test on 32 bits would call it false. Reals become integers through a
// 32-bit conversion: 1e10 stops at 0x7FFFFFFF and NaN gives 0x80000000, widened to -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Cases, Values,
    ::testing::Values(
        ValueCase{"ZeroInteger", {4}, 2, 0, 0.0f, 0},
        ValueCase{"OneByteMinusOne", {5, 0xFF}, 2, -1, -1.0f, 1},
        ValueCase{"FourByteInteger", testing::SizedInt(-123456789, 4), 2, -123456789, -123456792.0f, 1},
        ValueCase{"SixtyFourBitWithLowWordZero", testing::SizedInt(int64_t{1} << 32, 8), 2, int64_t{1} << 32,
                  4294967296.0f, 1},
        ValueCase{"True", testing::Bool(true), 1, 1, 1.0f, 1},
        ValueCase{"False", testing::Bool(false), 1, 0, 0.0f, 0},
        ValueCase{"DefaultReal", testing::DefaultReal(), 3, 0, 0.0f, 0},
        ValueCase{"FloatTruncates", testing::Float(-2.75f), 3, -2, -2.75f, 1},
        ValueCase{"DoubleTruncatesTowardZero", testing::Double(3.9), 3, 3, 3.9f, 1},
        ValueCase{"NegativeDouble", testing::Double(-3.9), 3, -3, -3.9f, 1},
        ValueCase{"LargeDoubleSaturates", testing::Double(1e10), 3, 0x7FFFFFFF, 1e10f, 1},
        ValueCase{"NaNIsTheMostNegativeAndTrue", testing::Float(kNaN), 3, int32_t(0x80000000), kNaN, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(PackedTreeTest, TypeFaultsEndTheProgram) {
  TreeBuilder b(KeyForm::kSortedList, {});
  const uint32_t value = Child(Root(Open(b.File(b.Indexed({testing::Null()})))), 0);
  // Asking a null node for its type is no fault; asking it for a float is. Type 0 also comes back
  // for a handle without a tree, so it does not tell the two apart.
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetType, value), 0u);
  EXPECT_EQ(aborts_, 0);
  Call<float>(sym::PackedTree_GetFloat, value);
  EXPECT_EQ(aborts_, 1);
  EXPECT_EQ(faults_.back().first, Addr(sym::PackedTree_GetFloatMessage));
  const uint32_t nothing = Handle();
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetType, nothing), 0u) << "no tree: no node";
}

TEST_F(PackedTreeTest, StringsAndBlobsComeFromTheirTables) {
  TreeBuilder b(KeyForm::kSortedList, {});
  const uint32_t s = b.AddString("t\xC3\xA9xt");
  const uint32_t blob = b.AddBlob({1, 2, 3, 4, 5});
  // With a second blob in the file, a size that ran to the end of the blob data would not be 5.
  b.AddBlob({9});
  const uint32_t root = Root(Open(b.File(b.Indexed({testing::StringRef(s), testing::BlobRef(blob)}))));
  EXPECT_EQ(CString(Call<uint32_t>(sym::PackedTree_GetStringValue, Child(root, 0))), "t\xC3\xA9xt");
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetType, Child(root, 0)), 4u);
  const uint32_t data = Call<uint32_t>(sym::PackedTree_GetBlobData, Child(root, 1));
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetBlobSize, Child(root, 1)), 5u);
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(Peek<uint8_t>(data + i), i + 1);
}

TEST_F(PackedTreeTest, OwnedCopyReadsTheSameAndFreesTheFileBlock) {
  TreeBuilder b(KeyForm::kTrie, {"name", "blob"});
  const uint32_t blob = b.AddBlob({7, 7, 7});
  const uint32_t tree = Open(b.File(b.Keyed({{"name", testing::Int(42)}, {"blob", testing::BlobRef(blob)}})));
  // The tree's first word is the address of the block it reads from; it is noted here to check
  // later that the copy gave that block back.
  const uint32_t old = Peek<uint32_t>(tree);
  Call(sym::PackedTree_MakeOwnedCopy, tree);
  // Offset 8 holds the mode: 3 once the tree owns its blocks, where Attach left 2.
  EXPECT_EQ(Peek<uint32_t>(tree + 8), 3u);
  EXPECT_FALSE(IsLiveBlock(old));
  // The root handle is taken after the copy. One taken before would still hold a node address
  // inside the freed block.
  const uint32_t root = Root(tree);
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Find(root, "name")), 42);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetBlobSize, Find(root, "blob")), 3u);
  EXPECT_EQ(Peek<uint8_t>(Call<uint32_t>(sym::PackedTree_GetBlobData, Find(root, "blob"))), 7);
  const uint32_t head = Peek<uint32_t>(tree);
  Call(sym::PackedTree_MakeOwnedCopy, tree);
  EXPECT_EQ(Peek<uint32_t>(tree), head) << "a second copy changes nothing";
  // An owned tree has two blocks, the head at offset 0 and the tail at offset 40, and Release must
  // free both.
  const uint32_t tail = Peek<uint32_t>(tree + 40);
  Call(sym::PackedTree_Release, tree);
  EXPECT_FALSE(IsLiveBlock(head));
  EXPECT_FALSE(IsLiveBlock(tail));
}

// A corrupt key list that claims 2^32 - 1 keys: the search ends.
TEST_F(PackedTreeTest, KeySearchOverTheLargestCountEnds) {
  Bytes file(40, 0);
  file[4] = kSortedKeyList;
  file[8] = 40;  // the key list
  // The file is 46 bytes long, 40 of header and 6 of key list, so these offsets all point at its
  // end and the sections there are empty. The list has no element bytes behind its count either.
  for (const size_t field : {12, 16, 20, 24, 28, 32, 36}) file[field] = 46;
  file.insert(file.end(), {16, 0xFF, 0xFF, 0xFF, 0xFF, 13});  // a 4-byte count, 1-byte elements
  const uint32_t tree = Open(file);
  const uint32_t id = Alloc(4);
  // At a count of 0xFFFFFFFF, adding one to a 32-bit bound wraps to 0, which could start the
  // search over. The test passes by coming back at all, with the key not found.
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String("x"), id), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String(""), id), 1u);
}

// A head block would end before the blob-offset field the copy reads back
// from it: the reader stays on the file's block, whole and readable.
TEST_F(PackedTreeTest, AnOwnedCopyWhoseHeadMissesTheHeaderKeepsTheFileBlock) {
  Bytes file(40, 0);
  // The offset of the blob section is the header field at 32. With the value 8 the head would be 8
  // bytes long and would not contain that field.
  file[32] = 8;  // the blob section starts inside the header
  const uint32_t tree = Open(file);
  // The whole reader object is compared byte by byte, so a copy that gives up halfway may not
  // leave a changed pointer, mode or size behind.
  std::vector<uint8_t> before(sizeof(PackedTree));
  for (uint32_t i = 0; i < before.size(); ++i) before[i] = Peek<uint8_t>(tree + i);
  Call(sym::PackedTree_MakeOwnedCopy, tree);
  for (uint32_t i = 0; i < before.size(); ++i) EXPECT_EQ(Peek<uint8_t>(tree + i), before[i]) << "byte " << i;
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(tree)));
}

// A copy that can't have both its blocks leaves the reader on the file's
// block, whole and readable, and gives back the head it got.
TEST_F(PackedTreeTest, AnOwnedCopyWithoutItsBlocksKeepsTheFileBlock) {
  struct Case {
    const char* failing_block;
    bool blob;         // without blobs the tail has size 0
    uint32_t failing;  // the allocation that gives 0
    size_t freed;      // the head, when the tail failed
  };
  // The head is the first allocation and the tail the second. If the head fails there is nothing
  // to give back; if the tail fails the one head block is. A tail of size 0 is still requested,
  // and a result of 0 for it still counts as a failure.
  const Case cases[] = {{"head", true, 1, 0}, {"tail", true, 2, 1}, {"zero-size tail", false, 2, 1}};
  std::vector<uint32_t> freed;
  // Records the address that the guest wants to free, which is the first argument in r3.
  RegisterRoutine(ThisImage(), sym::operator_delete__,
                  [&](PPCContext& ctx, uint8_t*) { freed.push_back(uint32_t(ctx.r3)); });
  for (const Case& k : cases) {
    freed.clear();
    TreeBuilder b(KeyForm::kTrie, {"name", "blob"});
    std::vector<std::pair<std::string, Bytes>> entries = {{"name", testing::Int(42)}};
    if (k.blob) entries.push_back({"blob", testing::BlobRef(b.AddBlob({7, 7, 7}))});
    const uint32_t tree = Open(b.File(b.Keyed(entries)));
    std::vector<uint8_t> before(sizeof(PackedTree));
    for (uint32_t i = 0; i < before.size(); ++i) before[i] = Peek<uint8_t>(tree + i);
    {
      // The inner scope limits the failing allocator to this one call, so the handles made further
      // down get their memory as usual.
      xrt::testkit::FailingAllocator fail(k.failing);
      Call(sym::PackedTree_MakeOwnedCopy, tree);
      // The count stops at the failing request: nothing more is asked for after a failure.
      EXPECT_EQ(fail.allocations(), k.failing) << k.failing_block;
    }
    for (uint32_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(Peek<uint8_t>(tree + i), before[i]) << k.failing_block << ": byte " << i;
    }
    EXPECT_EQ(freed.size(), k.freed) << k.failing_block;
    // The block the tree still reads from must not be among those given back.
    EXPECT_THAT(freed, ::testing::Not(::testing::Contains(Peek<uint32_t>(tree)))) << k.failing_block;
    EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Find(Root(tree), "name")), 42) << k.failing_block;
  }
}

TEST_F(PackedTreeTest, HandlesCompareByTreeAndNode) {
  const uint32_t a = Handle();
  const uint32_t b = Handle();
  Call(sym::PackedNode_Set, a, 0x100u, 0x200u);
  // Two handles at different addresses but with the same two words are equal. Changing only the
  // node word from 0x200 to 0x204 makes them differ.
  Call(sym::PackedNode_Set, b, 0x100u, 0x200u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedNode_Differs, a, a), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedNode_Equals, a, b), 1u);
  Call(sym::PackedNode_Set, b, 0x100u, 0x204u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedNode_Differs, a, b), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedNode_Equals, a, b), 0u);
  Call(sym::PackedNode_Clear, b);
  // Reads both 32-bit words at once, so the tree and the node must both be cleared.
  EXPECT_EQ(Peek<uint64_t>(b), 0u);
}

// The expected value is the full 64-bit register, so the sign or zero extension of a narrow load
// is part of the check.
struct LoadCase {
  CodeSymbol routine;
  uint64_t expected;
};

class LittleEndianLoads : public PackedTreeTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LittleEndianLoads, AssembleBytesLowFirst) {
  const uint32_t bytes = Alloc(8);
  // The bytes are F1 to F8, all with their top bit set, so a signed load of any width must extend
  // with ones. LoadLES40 takes F1 to F5 and gives 0xFFFFFFF5F4F3F2F1; LoadLEU24 gives 0xF3F2F1
  // with zeros above.
  for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(bytes + i, uint8_t(0xF1 + i));
  EXPECT_EQ(Call<uint64_t>(GetParam().routine, bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LittleEndianLoads,
    ::testing::Values(LoadCase{sym::PackedTree_LoadU8, 0xF1}, LoadCase{sym::PackedTree_LoadS8, 0xFFFFFFFFFFFFFFF1},
                      LoadCase{sym::PackedTree_LoadLEU16, 0xF2F1},
                      LoadCase{sym::PackedTree_LoadLES16, 0xFFFFFFFFFFFFF2F1},
                      LoadCase{sym::PackedTree_LoadLEU24, 0xF3F2F1},
                      LoadCase{sym::PackedTree_LoadLES40, 0xFFFFFFF5F4F3F2F1},
                      LoadCase{sym::PackedTree_LoadLE64, 0xF8F7F6F5F4F3F2F1}));

TEST_F(PackedTreeTest, ReadLittleEndian32) {
  const uint32_t bytes = Alloc(4);
  // The guest is big-endian, so this word lies in memory as 01 02 03 04; read low byte first it is
  // 0x04030201.
  Poke<uint32_t>(bytes, 0x01020304);
  EXPECT_EQ(Call<uint32_t>(sym::ReadLittleEndian32, bytes), 0x04030201u);
}

// Damaged files: nothing is read outside the file, well-formed parts still
// read, and bad data ends in the reader's usual fault or in "absent".
TEST_F(PackedTreeTest, OffsetsPastTheFileReadAsEmpty) {
  TreeBuilder b(KeyForm::kSortedList, {"key"});
  Bytes file = b.File(b.Keyed({{"key", testing::Int(1)}}));
  // Offsets are stored low byte first, so F0 FF makes the low half 0xFFF0, or 65520, in a file far
  // shorter than that.
  file[8] = 0xF0;  // the key offset array far past the end of the file
  file[9] = 0xFF;
  const uint32_t root = Root(Open(file));
  EXPECT_EQ(Find(root, "key"), 0u);
  EXPECT_EQ(aborts_, 0);
}

// The root container is the file's last node: a file cut short by one byte
// loses the value's payload, by two its type too. Either value is absent,
// in either key form, rather than read past the file.
TEST_F(PackedTreeTest, AValueCutOffByTheEndOfTheFileIsAbsent) {
  for (const KeyForm form : {KeyForm::kSortedList, KeyForm::kTrie}) {
    for (const size_t cut : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(cut) + (form == KeyForm::kTrie ? " cut, trie" : " cut, sorted list"));
      TreeBuilder b(form, {"k"});
      // The size of 1 forces a payload byte, so the value is a type byte followed by 5, the last
      // two bytes of the file.
      Bytes file = b.File(b.Keyed({{"k", testing::SizedInt(5, 1)}}));
      file.resize(file.size() - cut);
      const uint32_t value = Find(Root(Open(file)), "k");
      // The uncut file is the control: it shows that the key is found when nothing is lost.
      if (cut == 0) {
        ASSERT_NE(value, 0u);
        EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, value), 5);
      } else {
        EXPECT_EQ(value, 0u);
      }
    }
  }
  EXPECT_EQ(aborts_, 0);
}

TEST_F(PackedTreeTest, StringIndexPastTheTableIsEmpty) {
  TreeBuilder b(KeyForm::kSortedList, {});
  // The table has one string, so index 0 is the last valid one and 5 lies past it.
  b.AddString("only");
  const uint32_t root = Root(Open(b.File(b.Indexed({testing::StringRef(5)}))));
  EXPECT_EQ(CString(Call<uint32_t>(sym::PackedTree_GetStringValue, Child(root, 0))), "");
}

// Strings whose zero byte lies inside the file read as stored; the last one
// runs to the end of the file without its zero, and the memory after the
// file goes on as "cd": it reads as the empty string, not as "abcd".
TEST_F(PackedTreeTest, StringWithoutItsZeroBeforeTheEndOfTheFileIsEmpty) {
  Bytes file(40, 0);
  file[0] = 'P', file[1] = 'T', file[2] = 'R';
  file[4] = 1;  // sorted key list
  // The offsets count from the start of the pool: string 0 is "hi" at 0, string 1 a lone zero at
  // 3, and string 2 "ab" at 4. Header field 16 locates this array and field 20 the pool right
  // behind it.
  const Bytes offsets = testing::CountedArray({0, 3, 4});
  file[16] = 40;
  file[20] = uint8_t(40 + offsets.size());
  file.insert(file.end(), offsets.begin(), offsets.end());
  const char pool[] = {'h', 'i', 0, 0, 'a', 'b'};
  file.insert(file.end(), pool, pool + sizeof(pool));
  // The three extra bytes belong to the block but not to the file: Attach gets the file's size
  // without them. A reader that looked for the zero beyond that size would find it and return
  // "abcd".
  const uint32_t data = HeapAlloc(uint32_t(file.size()) + 3);
  for (uint32_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + i, file[i]);
  Poke<uint8_t>(data + uint32_t(file.size()), 'c');
  Poke<uint8_t>(data + uint32_t(file.size()) + 1, 'd');
  Poke<uint8_t>(data + uint32_t(file.size()) + 2, 0);
  const uint32_t tree = HeapAlloc(sizeof(PackedTree));
  Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));

  const std::string expected[] = {"hi", "", ""};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(CString(Call<uint32_t>(sym::PackedTree_GetString, tree, i)), expected[i]) << "string " << i;
  }
  // The result is the reader's own constant, not a pointer into the file.
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_GetString, tree, 2u), Addr(sym::PackedTree_EmptyString));
}

TEST_F(PackedTreeTest, ChildPastTheCountReadsAsAnInvalidNode) {
  TreeBuilder b(KeyForm::kSortedList, {});
  const uint32_t root = Root(Open(b.File(b.Indexed({testing::Int(1)}))));
  Call<int64_t>(sym::PackedTree_GetInt, Child(root, 3));
  // More than one fault may be recorded, since the guest runs on after the replaced abort. The
  // first is the one that counts: a bad-type message with type 0.
  ASSERT_GE(aborts_, 1);
  EXPECT_EQ(faults_.front(), std::pair(Addr(sym::PackedTree_BadTypeMessage), 0u));
}

TEST_F(PackedTreeTest, DamagedTrieCannotWalkForever) {
  TreeBuilder b(KeyForm::kTrie, {"ab"});
  Bytes file = b.File(testing::Null());
  // Point the end state's parent chain back at itself.
  const uint32_t trie = file[12] | file[13] << 8;
  // Each array is a count tag, a one-byte count, an element tag and two-byte elements: 3 bytes
  // plus 2 per element. The check array follows the base array directly.
  const uint32_t base_size = 3 + uint32_t(file[trie + 1]) * 2;
  const uint32_t check = trie + base_size;
  const uint32_t count = file[check + 1];
  // State 0 gets 0xFFFE and the others get parent 1, so state 1 is its own parent and a walk
  // towards the root stays there.
  for (uint32_t i = 0; i < count; ++i) {
    file[check + 3 + 2 * i] = uint8_t(i == 0 ? 0xFE : 1);
    file[check + 4 + 2 * i] = uint8_t(i == 0 ? 0xFF : 0);
  }
  const uint32_t tree = Open(file);
  const uint32_t name = Alloc(sizeof(GuestString));
  Call(sym::PackedTree_KeyName, name, tree, 0u);
  // The walk must stop by itself, with a name no longer than the number of states.
  EXPECT_LE(ReadString(name).size(), count);
}

TEST_F(PackedTreeTest, ShortFileHasAnEmptyHeader) {
  // These 8 bytes are the start of a 40-byte header. The key form in byte 4 is still read and
  // lands at offset 12 of the tree; the offsets past the end count as 0, so the root address
  // equals the file's start.
  const uint32_t tree = Open(Bytes{'P', 'T', 'R', 0, 1, 0, 0, 0});
  EXPECT_EQ(Peek<uint32_t>(tree + 12), 1u);
  EXPECT_EQ(Peek<uint32_t>(tree + 44), Peek<uint32_t>(tree)) << "root offset read as 0";
}

}  // namespace
}  // namespace orvane::main_image
