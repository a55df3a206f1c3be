/*
 * Exercises the folder tree in storage/tree.h. Its text format has <nodeN> open lines, key,value
 * field lines and </node...> close lines. The tests cover parsing and serialising that format,
 * loading and saving through data files, the validity rules on repeated ancestor ids and depth,
 * and the free helpers that find, detach, count and measure nodes. Node builds bare nodes for
 * hand-made trees, and Shape renders a tree in one comparable string. TreeFileTest supplies a
 * temporary directory and sets the data key before any file is written or read.
 */
#include "storage/tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "storage/data_file.h"

namespace corvane {
namespace {

// The name field is set only when one is given, so the node otherwise has no fields.
std::unique_ptr<TreeNode> Node(int id, const char* name = nullptr) {
  auto n = std::make_unique<TreeNode>();
  n->id = id;
  if (name) n->fields.Set("name", name);
  return n;
}

// "id(child child ...)" in pre-order, to compare shapes at a glance.
std::string Shape(const TreeNode* n) {
  // A null tree renders as "-", so expectations can show that there is no root.
  if (!n) return "-";
  std::string s = std::to_string(n->id);
  if (n->children.empty()) return s;
  s += "(";
  for (size_t i = 0; i < n->children.size(); ++i) {
    if (i) s += " ";
    s += Shape(n->children[i].get());
  }
  return s + ")";
}

// Serialize must reproduce this text byte for byte, with each node's fields written before its
// children.
const char kExample[] =
    "<node0>\nname,top\n"
    "<node3>\nname,first\n</node3>\n"
    "<node5>\nname,second\n</node5>\n"
    "</node0>\n";

class TreeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane_tree_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    // WriteDataFile and ReadDataFile use the current data key, so it is set here, before any test
    // touches a file.
    SetDataKey({0x16, 0x18, 0x03, 0x39, 0x88, 0x74, 0x98, 0x94});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the stored bytes without deciphering them, so two saved files can be compared exactly.
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

// Parsing also links each child back to its parent.
TEST(FolderTree, ParseAndSerializeRoundTrip) {
  FolderTree tree;
  ASSERT_TRUE(tree.Parse(kExample));
  EXPECT_EQ(Shape(tree.root()), "0(3 5)");
  EXPECT_EQ(tree.root()->fields.GetOr("name"), "top");
  EXPECT_EQ(tree.root()->children[1]->fields.GetOr("name"), "second");
  EXPECT_EQ(tree.root()->children[1]->parent, tree.root());
  EXPECT_EQ(tree.Serialize(), kExample);
}

// Each of these inputs parses successfully. A line without a comma is dropped, ids are read like
// %d, a huge id is clamped to INT_MAX, and the id on a closing line is ignored. Nodes left open
// are closed at the end, fields that follow a child are moved before it when written, and a
// closing line with nothing open leaves no tree.
TEST(FolderTree, ParseRules) {
  struct Case {
    const char* what;
    std::string text;
    std::string shape;
    std::string serialized;
  } cases[] = {
      {"field line without comma dropped, commas in values kept",
       "<node1>\nnocomma\nlist,1,2,3\n</node1>\n", "1", "<node1>\nlist,1,2,3\n</node1>\n"},
      {"closing id not checked", "<node1>\n<node2>\n</node9>\n</node7>\n", "1(2)",
       "<node1>\n<node2>\n</node2>\n</node1>\n"},
      {"text after the root is ignored", "<node1>\n</node1>\n<node2>\nx,y\n</node2>\n", "1",
       "<node1>\n</node1>\n"},
      {"fields before any node ignored", "a,b\n<node4>\n</node4>\n", "4", "<node4>\n</node4>\n"},
      {"unclosed nodes are kept", "<node1>\n<node2>\nk,v\n", "1(2)",
       "<node1>\n<node2>\nk,v\n</node2>\n</node1>\n"},
      {"fields after a child belong to the parent", "<node1>\n<node2>\n</node2>\nk,v\n</node1>\n",
       "1(2)", "<node1>\nk,v\n<node2>\n</node2>\n</node1>\n"},
      {"odd ids read as %d would", "<nodex>\n<node-3>\n</node>\n<node 7>\n</node>\n</node>\n",
       "0(-3 7)", "<node0>\n<node-3>\n</node-3>\n<node7>\n</node7>\n</node0>\n"},
      {"huge id saturates", "<node99999999999999>\n</node>\n", std::to_string(INT_MAX),
       "<node" + std::to_string(INT_MAX) + ">\n</node" + std::to_string(INT_MAX) + ">\n"},
      {"closing with nothing open", "</node1>\n<node1>\n</node1>\n", "-", ""},
      {"empty text", "", "-", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderTree tree;
    EXPECT_TRUE(tree.Parse(c.text));
    EXPECT_EQ(Shape(tree.root()), c.shape);
    EXPECT_EQ(tree.Serialize(), c.serialized);
  }
}

// A root with no fields and no children survives a save and reload unchanged.
TEST_F(TreeFileTest, EmptyRootKeepsItsLines) {
  std::string text = "<node0>\n</node0>\n";
  ASSERT_TRUE(WriteDataFile(dir_ + "t.dat", text));
  FolderTree tree;
  ASSERT_TRUE(tree.LoadTree(dir_ + "t.dat"));
  EXPECT_EQ(CountNodes(tree.root()), 1);
  ASSERT_TRUE(tree.SaveTree(dir_ + "u.dat"));
  EXPECT_EQ(*ReadDataFile(dir_ + "u.dat"), text);
}

// A missing file returns false and clears the loaded tree. An empty file returns true, gives no
// root, counts as valid and saves as an empty file.
TEST_F(TreeFileTest, MissingFileAndEmptyFile) {
  FolderTree tree;
  ASSERT_TRUE(tree.Parse(kExample));
  EXPECT_FALSE(tree.LoadTree(dir_ + "missing.dat"));
  EXPECT_EQ(tree.root(), nullptr);

  ASSERT_TRUE(WriteDataFile(dir_ + "empty.dat", ""));
  EXPECT_TRUE(tree.LoadTree(dir_ + "empty.dat"));
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_TRUE(tree.IsValid());
  EXPECT_TRUE(tree.SaveTree(dir_ + "e2.dat"));
  EXPECT_EQ(*ReadDataFile(dir_ + "e2.dat"), "");
}

// An id that repeats one of its ancestors makes the tree invalid. SaveTree then refuses and leaves
// the existing file exactly as it was, while LoadTree returns false yet still builds the tree it
// read.
TEST_F(TreeFileTest, AncestorIdCycleRefusesToSaveAndKeepsTheOldFile) {
  std::string path = dir_ + "t.dat";
  FolderTree good;
  ASSERT_TRUE(good.Parse(kExample));
  ASSERT_TRUE(good.SaveTree(path));
  std::string before = ReadRaw(path);

  FolderTree bad;
  bad.SetRoot(Node(0));
  AddChild(bad.root(), Node(4));
  AddChild(bad.root()->children[0].get(), Node(9));
  // The second 4 sits below 9, which sits below the first 4, so the id 4 repeats on one ancestor
  // path.
  AddChild(bad.root()->children[0]->children[0].get(), Node(4));
  EXPECT_FALSE(bad.IsValid());
  EXPECT_FALSE(bad.SaveTree(path));
  EXPECT_EQ(ReadRaw(path), before);

  // Loading such a file says invalid but still shows the tree.
  ASSERT_TRUE(WriteDataFile(path, "<node0>\n<node4>\n<node4>\n</node4>\n</node4>\n</node0>\n"));
  FolderTree loaded;
  EXPECT_FALSE(loaded.LoadTree(path));
  EXPECT_EQ(Shape(loaded.root()), "0(4(4))");
}

// Parse returns validity. A repeated id is rejected only when it lies on its own ancestor path;
// repeats on sibling branches are allowed.
TEST(FolderTree, SameIdOnSiblingBranchesIsValid) {
  FolderTree tree;
  EXPECT_TRUE(tree.Parse("<node0>\n<node1>\n<node7>\n</node7>\n</node1>\n<node7>\n</node7>\n</node0>\n"));
  EXPECT_TRUE(tree.Parse("<node0>\n<node1>\n</node1>\n<node1>\n</node1>\n</node0>\n"));
  EXPECT_FALSE(tree.Parse("<node0>\n<node1>\n<node0>\n</node0>\n</node1>\n</node0>\n"));
}

// The search goes in pre-order and returns the first match, so the 7 nested under 1 is found
// before its shallower namesake.
TEST(FolderTree, FindNodeIsPreOrder) {
  FolderTree tree;
  ASSERT_TRUE(tree.Parse(
      "<node0>\n<node1>\n<node7>\nname,deep\n</node7>\n</node1>\n<node7>\nname,shallow\n</node7>\n</node0>\n"));
  ASSERT_NE(tree.FindNode(7), nullptr);
  EXPECT_EQ(tree.FindNode(7)->fields.GetOr("name"), "deep");
  EXPECT_EQ(tree.FindNode(0), tree.root());
  EXPECT_EQ(tree.FindNode(8), nullptr);
  EXPECT_EQ(FolderTree().FindNode(0), nullptr);
}

// Detach takes the node out of its parent's children, keeps the siblings in order, clears the
// node's parent and hands over ownership. The root and null return nullptr.
TEST(FolderTree, DetachKeepsOrderAndSubtree) {
  FolderTree tree;
  tree.SetRoot(Node(0));
  for (int id : {1, 2, 3}) AddChild(tree.root(), Node(id));
  AddChild(tree.FindNode(2), Node(20));
  TreeNode* second = tree.FindNode(2);

  std::unique_ptr<TreeNode> taken = Detach(second);
  ASSERT_EQ(taken.get(), second);
  EXPECT_EQ(taken->parent, nullptr);
  EXPECT_EQ(Shape(taken.get()), "2(20)");
  EXPECT_EQ(Shape(tree.root()), "0(1 3)");

  // Re-attached elsewhere it moves with its children.
  AddChild(tree.FindNode(3), std::move(taken));
  EXPECT_EQ(Shape(tree.root()), "0(1 3(2(20)))");
  EXPECT_EQ(tree.FindNode(20)->parent->parent, tree.FindNode(3));
  EXPECT_EQ(Detach(tree.root()), nullptr);
  EXPECT_EQ(Detach(nullptr), nullptr);
}

// The node is chosen by pointer, not by id, so a twin with the same id stays behind.
TEST(FolderTree, DetachTakesTheNodeItselfAmongTwinIds) {
  FolderTree tree;
  tree.SetRoot(Node(0));
  AddChild(tree.root(), Node(5, "a"));
  AddChild(tree.root(), Node(5, "b"));
  std::unique_ptr<TreeNode> b = Detach(tree.root()->children[1].get());
  EXPECT_EQ(b->fields.GetOr("name"), "b");
  ASSERT_EQ(tree.root()->children.size(), 1u);
  EXPECT_EQ(tree.root()->children[0]->fields.GetOr("name"), "a");
}

// SubtreeDepth(node, level) is one more than the deepest level below the node. For example, the
// chain 0→1→2→3 sits at levels 1 to 4, giving 5. Level counts the root as 1 and returns 0 for
// null.
TEST(FolderTree, CountsDepthsAndLevels) {
  FolderTree tree;
  ASSERT_TRUE(tree.Parse("<node0>\n<node1>\n<node2>\n<node3>\n</node3>\n</node2>\n</node1>\n"
                         "<node4>\n</node4>\n</node0>\n"));
  EXPECT_EQ(CountNodes(tree.root()), 5);
  EXPECT_EQ(CountNodes(tree.FindNode(1)), 3);
  EXPECT_EQ(CountNodes(nullptr), 0);
  EXPECT_EQ(SubtreeDepth(tree.FindNode(4), 2), 3);  // a leaf: level + 1
  EXPECT_EQ(SubtreeDepth(tree.root(), 1), 5);
  EXPECT_EQ(SubtreeDepth(tree.FindNode(1), 2), 5);
  EXPECT_EQ(Level(tree.root()), 1);
  EXPECT_EQ(Level(tree.FindNode(3)), 4);
  EXPECT_EQ(Level(nullptr), 0);
}

// Every serialized line, counting its newline, must fit in kTreeLineLimit. A field whose key alone
// fills a line is dropped, and later fields still arrive intact.
TEST(FolderTree, LongFieldLinesAreCutNeverOverflow) {
  FolderTree tree;
  tree.SetRoot(Node(1));
  // Two-byte characters after one ASCII byte: the cut must fall between two
  // characters, not inside one.
  std::string value = "x";
  while (value.size() < 7000) value += "漢";
  tree.root()->fields.Set("v", value);
  tree.root()->fields.Set(std::string(kTreeLineLimit, 'n'), "dropped");
  tree.root()->fields.Set("lf", std::string(3000, '\n'));
  tree.root()->fields.Set("after", "kept");

  std::string text = tree.Serialize();
  FolderTree back;
  ASSERT_TRUE(back.Parse(text));
  const Record& f = back.root()->fields;
  ASSERT_TRUE(f.Has("v"));
  // "v," and the newline take three bytes, so the value holds at most kTreeLineLimit - 3 bytes. It
  // is one byte shorter when a two-byte character would cross the limit.
  EXPECT_LE(f.GetOr("v").size() + 3, kTreeLineLimit);
  EXPECT_GE(f.GetOr("v").size() + 4, kTreeLineLimit);
  // One ASCII byte followed by whole two-byte characters gives an odd length, so an even length
  // would mean a character was split.
  EXPECT_EQ(f.GetOr("v").size() % 2, 1u);
  EXPECT_EQ(value.compare(0, f.GetOr("v").size(), f.GetOr("v")), 0);
  EXPECT_FALSE(f.Has(std::string(kTreeLineLimit, 'n')));
  EXPECT_EQ(f.GetOr("after"), "kept");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    EXPECT_LE(end - start + 1, kTreeLineLimit);
    start = end + 1;
  }
}

// Exactly kMaxTreeDepth nested opens are accepted. 200000 of them must be rejected without a
// crash, leaving no root.
TEST(FolderTree, HostileNestingNeitherCrashesNorLoads) {
  std::string ok, deep;
  for (int i = 0; i < kMaxTreeDepth; ++i) ok += "<node" + std::to_string(i) + ">\n";
  FolderTree tree;
  EXPECT_TRUE(tree.Parse(ok));
  EXPECT_EQ(Level(tree.FindNode(kMaxTreeDepth - 1)), kMaxTreeDepth);

  for (int i = 0; i < 200000; ++i) deep += "<node" + std::to_string(i) + ">\n";
  EXPECT_FALSE(tree.Parse(deep));
  EXPECT_EQ(tree.root(), nullptr);
}

// A 300000-node chain built in memory must be counted, measured, searched and freed. It is invalid
// only because it is deeper than kMaxTreeDepth.
TEST(FolderTree, VeryDeepTreesInMemoryAreHandledWithoutRecursion) {
  FolderTree tree;
  tree.SetRoot(Node(0));
  TreeNode* tip = tree.root();
  for (int i = 1; i < 300000; ++i) {
    AddChild(tip, Node(i));
    tip = tip->children.back().get();
  }
  EXPECT_EQ(CountNodes(tree.root()), 300000);
  EXPECT_EQ(SubtreeDepth(tree.root(), 1), 300001);
  EXPECT_FALSE(tree.IsValid());  // deeper than a file may be
  EXPECT_EQ(tree.FindNode(299999), tip);
  tree.SetRoot(nullptr);  // frees the chain
  EXPECT_EQ(tree.root(), nullptr);
}

}  // namespace
}  // namespace corvane
