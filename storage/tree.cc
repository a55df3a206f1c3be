/*
 * Stores a FolderTree as nested "<nodeN>" and "</nodeN>" lines with "name,value" field lines
 * between them, and walks trees with explicit stacks instead of recursion. Parse reads line by
 * line, keeping the current node and the depth, and links each new node through AddChild so that
 * parent pointers are set. Serialize writes a node's open line and fields before its children, and
 * its close line after them. LoadTree and SaveTree put ReadDataFile and WriteDataFile around Parse
 * and Serialize, and SaveTree writes only a tree that IsValid accepts.
 */
#include "storage/tree.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "storage/data_file.h"

namespace corvane {
namespace {

// The digits after "<node", read the way "%d" reads them (leading blanks, a
// sign, digits); out-of-range values saturate, no digits give 0.
int ParseNodeId(std::string_view text) {
  // Only space, tab and CR are skipped; line feeds never reach here because Parse splits lines on
  // them. Reading stops at the first non-digit, so "<node12>" gives 12 and "<node>" gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Pinning the running value at INT_MAX + 1 keeps a long run of digits from overflowing.
    // Negated, that value is exactly INT_MIN, so "-99999999999" gives INT_MIN and "99999999999"
    // gives INT_MAX.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Bytes of the character starting at `p`: a byte of 0x80 or more starts a
// two-byte character, as everywhere in the program's Shift_JIS text.
size_t CharLength(std::string_view text, size_t p) {
  // A lead byte in the last position counts as one byte, so a caller never takes a second byte
  // past the end.
  return static_cast<unsigned char>(text[p]) >= 0x80 && p + 1 < text.size() ? 2 : 1;
}

void AppendFieldLine(std::string& out, std::string_view name, std::string_view value) {
  // The 2 is the comma plus the closing line feed. A 4997-byte name leaves a budget of 0 and is
  // written with an empty value; a 4998-byte name is left out.
  if (name.size() + 2 > kTreeLineLimit) return;  // not even an empty value fits
  size_t budget = kTreeLineLimit - name.size() - 2;
  out.append(name);
  out.push_back(',');
  for (size_t p = 0; p < value.size();) {
    size_t len = CharLength(value, p);
    // A line feed costs two bytes because a TAB is written after it. With a budget of 3 and the
    // value "a\nb": 'a' leaves 2, the line feed leaves 0, and 'b' no longer fits, giving "a\n\t".
    size_t cost = len + (value[p] == '\n' ? 1 : 0);
    if (cost > budget) break;
    budget -= cost;
    out.append(value.substr(p, len));
    if (value[p] == '\n') out.push_back('\t');
    p += len;
  }
  out.push_back('\n');
}

void AppendOpen(std::string& out, const TreeNode& node) {
  out.append("<node").append(std::to_string(node.id)).append(">\n");
  for (size_t i = 0; i < node.fields.Count(); ++i)
    AppendFieldLine(out, node.fields.NameAt(i), node.fields.ValueAt(i));
}

void AppendClose(std::string& out, const TreeNode& node) {
  out.append("</node").append(std::to_string(node.id)).append(">\n");
}

// A walk frame: a node and the index of the next child to visit.
struct Frame {
  const TreeNode* node;
  size_t next;
};

}  // namespace

// Moving the children out first means every node is destroyed with an empty children vector, so
// destruction never recurses past one level; each node's children are moved onto pending before it
// goes.
TreeNode::~TreeNode() {
  std::vector<std::unique_ptr<TreeNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<TreeNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

bool FolderTree::LoadTree(const std::string& path) {
  std::optional<std::string> text = ReadDataFile(path);
  if (!text) {
    // A failed read still clears the tree, so no nodes from an earlier load survive a failed
    // LoadTree.
    root_.reset();
    return false;
  }
  return Parse(*text);
}

bool FolderTree::SaveTree(const std::string& path) const {
  if (!IsValid()) return false;
  return WriteDataFile(path, Serialize());
}

bool FolderTree::Parse(std::string_view text) {
  root_.reset();
  TreeNode* current = nullptr;
  int depth = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;

    if (line.starts_with("<node")) {
      // Checked before a node is made: at most kMaxTreeDepth nested open lines are accepted, the
      // same limit IsValid enforces.
      if (depth == kMaxTreeDepth) {
        root_.reset();
        return false;
      }
      auto node = std::make_unique<TreeNode>();
      // The 5 skips "<node"; ParseNodeId stops at the '>'.
      node->id = ParseNodeId(line.substr(5));
      TreeNode* raw = node.get();
      if (current != nullptr) {
        AddChild(current, std::move(node));
      } else {
        root_ = std::move(node);
      }
      current = raw;
      ++depth;
    } else if (line.starts_with("</node")) {
      // The id of a closing line is not checked; closing the root ends the
      // tree, and anything after it is ignored.
      if (current == nullptr) break;
      // Moving up relies on AddChild having set the parent of every node below the root.
      current = current->parent;
      --depth;
      if (current == nullptr) break;
    } else if (current != nullptr) {
      // The split is at the first comma, so a name never holds a comma while the value keeps any
      // others. Lines before the first open line, and lines without a comma, are ignored.
      size_t comma = line.find(',');
      if (comma != std::string_view::npos)
        current->fields.Set(line.substr(0, comma), line.substr(comma + 1));
    }
  }
  // Ids repeated along a path are only caught here. A text without any open line leaves root_
  // empty, which counts as valid.
  return IsValid();
}

std::string FolderTree::Serialize() const {
  std::string out;
  if (!root_) return out;
  std::vector<Frame> stack;
  AppendOpen(out, *root_);
  stack.push_back({root_.get(), 0});
  while (!stack.empty()) {
    // top is a reference into stack; it is not used after push_back, which may reallocate the
    // vector.
    Frame& top = stack.back();
    if (top.next < top.node->children.size()) {
      const TreeNode* child = top.node->children[top.next++].get();
      AppendOpen(out, *child);
      stack.push_back({child, 0});
    } else {
      AppendClose(out, *top.node);
      stack.pop_back();
    }
  }
  return out;
}

void FolderTree::SetRoot(std::unique_ptr<TreeNode> root) {
  root_ = std::move(root);
  // Clearing parent makes Level count from the new root and makes Detach refuse it.
  if (root_) root_->parent = nullptr;
}

TreeNode* FolderTree::FindNode(int id) {
  // The non-const overload reuses the const walk; the node found belongs to this non-const tree.
  return const_cast<TreeNode*>(std::as_const(*this).FindNode(id));
}

const TreeNode* FolderTree::FindNode(int id) const {
  if (!root_) return nullptr;
  std::vector<const TreeNode*> stack{root_.get()};
  while (!stack.empty()) {
    const TreeNode* node = stack.back();
    stack.pop_back();
    if (node->id == id) return node;
    // Children are pushed last to first so the first child is popped next, giving a node before
    // its children in sibling order.
    for (size_t i = node->children.size(); i-- > 0;) stack.push_back(node->children[i].get());
  }
  return nullptr;
}

bool FolderTree::IsValid() const {
  if (!root_) return true;
  // How often each id occurs on the path from the root to the current node.
  std::unordered_map<int, int> onPath;
  std::vector<Frame> stack;
  onPath[root_->id] = 1;
  stack.push_back({root_.get(), 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.node->children.size()) {
      const TreeNode* child = top.node->children[top.next++].get();
      // stack.size() is the level of top, so a child at level kMaxTreeDepth + 1 is refused, just
      // as Parse refuses it.
      if (stack.size() >= static_cast<size_t>(kMaxTreeDepth)) return false;
      // The post-increment tests for an ancestor with the same id and records the child in one
      // step. Siblings may share an id because the count drops again when a node is left.
      if (onPath[child->id]++ > 0) return false;
      stack.push_back({child, 0});
    } else {
      --onPath[top.node->id];
      stack.pop_back();
    }
  }
  return true;
}

void AddChild(TreeNode* parent, std::unique_ptr<TreeNode> node) {
  if (parent == nullptr || !node) return;
  node->parent = parent;
  parent->children.push_back(std::move(node));
}

std::unique_ptr<TreeNode> Detach(TreeNode* node) {
  if (node == nullptr || node->parent == nullptr) return nullptr;
  auto& siblings = node->parent->children;
  // By identity, not by id: siblings may share an id in a damaged tree.
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == node) {
      std::unique_ptr<TreeNode> owned = std::move(*it);
      siblings.erase(it);
      owned->parent = nullptr;
      return owned;
    }
  }
  return nullptr;
}

int CountNodes(const TreeNode* node) {
  if (node == nullptr) return 0;
  int count = 0;
  std::vector<const TreeNode*> stack{node};
  while (!stack.empty()) {
    const TreeNode* n = stack.back();
    stack.pop_back();
    ++count;
    for (const auto& child : n->children) stack.push_back(child.get());
  }
  return count;
}

int SubtreeDepth(const TreeNode* node, int level) {
  if (node == nullptr) return level;
  // Starting at level + 1 makes a leaf `node` give that value. For a root at level 0 with one leaf
  // child, the child is reached with l = 1 and deepest becomes 2.
  int deepest = level + 1;
  std::vector<std::pair<const TreeNode*, int>> stack{{node, level}};
  while (!stack.empty()) {
    auto [n, l] = stack.back();
    stack.pop_back();
    if (n->children.empty()) deepest = std::max(deepest, l + 1);
    for (const auto& child : n->children) stack.push_back({child.get(), l + 1});
  }
  return deepest;
}

int Level(const TreeNode* node) {
  int level = 0;
  // `node` itself is counted, so a root gives 1 and null gives 0.
  for (; node != nullptr; node = node->parent) ++level;
  return level;
}

}  // namespace corvane
