// Folder trees: numbered nodes with a few named fields each, kept whole in one
// data file as nested "<node%d>" ... "</node%d>" blocks. Used for mail, board
// and bookmark folders and for the reply trees of board postings.
#ifndef CORVANE_STORAGE_TREE_H_
#define CORVANE_STORAGE_TREE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/name_value_list.h"

namespace corvane {

// Deeper trees are refused on load and count as invalid, so that code walking
// a tree recursively can never run out of stack on a damaged file.
constexpr int kMaxTreeDepth = 1000;

// A field line ("name,value\n", line feeds in the value written as line
// feed + TAB) is formatted into a 5000-byte buffer; values that would not fit
// are cut at a character boundary, fields whose name alone does not fit are
// left out. Loading accepts lines of any length.
constexpr size_t kTreeLineLimit = 4999;

struct TreeNode {
  TreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;
  int id = 0;
  Record fields;

  // Frees the subtree without recursion, however deep it is.
  ~TreeNode();
};

class FolderTree {
 public:
  // False when the file cannot be opened (the tree is then empty); otherwise
  // whether the tree read is valid. An empty file gives an empty, valid tree.
  bool LoadTree(const std::string& path);
  // Refuses an invalid tree (false, the file is left as it was); otherwise
  // replaces the file whole.
  bool SaveTree(const std::string& path) const;

  // LoadTree without the file: parses the plaintext, replacing the tree.
  bool Parse(std::string_view plaintext);
  std::string Serialize() const;

  TreeNode* root() { return root_.get(); }
  const TreeNode* root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<TreeNode> root);

  // Depth first, a node before its children; the first match wins.
  TreeNode* FindNode(int id);
  const TreeNode* FindNode(int id) const;
  // No node carries the id of one of its ancestors, and the tree is no deeper
  // than kMaxTreeDepth. The empty tree is valid.
  bool IsValid() const;

 private:
  std::unique_ptr<TreeNode> root_;
};

// Appends `node` as the last child of `parent`.
void AddChild(TreeNode* parent, std::unique_ptr<TreeNode> node);
// Takes `node` out of its parent's children (later ones move up) and hands it
// over with its own children. Null for a node without a parent.
std::unique_ptr<TreeNode> Detach(TreeNode* node);
// 1 + the nodes of every child subtree; 0 for null.
int CountNodes(const TreeNode* node);
// The largest level reached below `node` when `node` is at `level`: level + 1
// for a leaf.
int SubtreeDepth(const TreeNode* node, int level);
// Nodes from `node` up to the root, both included: the root is level 1.
int Level(const TreeNode* node);

}  // namespace corvane

#endif  // CORVANE_STORAGE_TREE_H_
