// WebDocument: the document tree of a page, built from gumbo's parse, with what the page's scripts
// and the web view's own callers read and change: elements by id, name and tag, attributes, form
// controls and their values, text and markup of a subtree, and the entries a form submits.
//
// A document owns every node it ever made, until it goes: a node taken out of the tree stays valid,
// so script wrappers and callers may keep plain pointers for the document's lifetime. Every walk is
// iterative, so a deeply nested page cannot exhaust the stack. Not thread-safe (main queue).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanta::kit::web {

class Document;

class Node {
  public:
    enum class Type { document, element, text, comment };

    Type type() const { return type_; }
    bool isElement() const { return type_ == Type::element; }
    // Lower-case tag name of an element ("input"), "#text", "#comment" or "#document".
    const std::string& name() const { return name_; }
    bool is(std::string_view tag) const { return type_ == Type::element && name_ == tag; }
    uint32_t serial() const { return serial_; }
    Document& document() const { return *document_; }

    // ---- Tree ----
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    // Moves `child` here (before `before`, or last); false when that would make a cycle or `before`
    // is not a child of this node.
    bool insertBefore(Node* child, Node* before);
    bool appendChild(Node* child) { return insertBefore(child, nullptr); }
    bool removeChild(Node* child);
    bool contains(const Node* other) const;
    Node* nextSibling() const;
    Node* previousSibling() const;

    // ---- Attributes (elements) ----
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }
    std::optional<std::string> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return attribute(name).has_value(); }
    void setAttribute(std::string_view name, std::string value);
    void removeAttribute(std::string_view name);

    // ---- Character data (text and comments) ----
    const std::string& data() const { return data_; }
    void setData(std::string data) { data_ = std::move(data); }

    // ---- Content ----
    // The text of every text node inside, in order.
    std::string textContent() const;
    // Replaces the children by one text node (none for empty text).
    void setTextContent(std::string_view text);
    std::string innerHTML() const;
    std::string outerHTML() const;

    // ---- Form controls ----
    // The control's kind: an input's type in lower case ("text" when missing or unknown), "textarea",
    // "select-one"/"select-multiple", or a button's type ("submit" by default).
    std::string controlType() const;
    // The value a control shows and submits: what was set, else its markup's value.
    std::string value() const;
    void setValue(std::string value);
    bool checked() const;
    void setChecked(bool checked);
    bool disabled() const { return hasAttribute("disabled"); }
    bool isSubmitButton() const;
    // The form a control belongs to: its form attribute's element, else the nearest form ancestor.
    Node* formOwner() const;
    // A form's controls in tree order (those inside it and those naming it with a form attribute).
    std::vector<Node*> formControls() const;
    // The entries a submission of this form sends, with `submitter` (a submit button) among them.
    std::vector<std::pair<std::string, std::string>> formEntries(const Node* submitter) const;

    // Options of a select, in order; and whether an option is selected.
    std::vector<Node*> options() const;
    bool selected() const;
    void setSelected(bool selected);

  private:
    friend class Document;
    Node(Document* document, Type type, std::string name, uint32_t serial)
        : document_(document), type_(type), name_(std::move(name)), serial_(serial) {}

    Document* document_;
    Type type_;
    std::string name_;
    uint32_t serial_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string data_;
    std::optional<std::string> dirtyValue_;
    std::optional<bool> dirtyChecked_;
    std::optional<bool> dirtySelected_;
};

// What one parse may take: how deep its elements may nest (the document's html element is at depth
// 1), how much memory the parser and the nodes it makes may hold, and by when it must be done. Deep markup is
// refused by a linear pass before the parser sees it, so a parse within the depth takes time linear in its
// size.
struct ParseLimits {
    size_t maximumDepth = 512;
    size_t maximumMemory = size_t(64) << 20;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // What the deadline is read against; tests set a clock of their own.
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };
};

enum class ParseFailure { tooDeep, tooLarge, tooSlow };

class Document {
  public:
    // Parses `html` as an HTML document; gumbo repairs whatever is malformed. Null when the markup
    // passes one of `limits` (`failure` says which).
    static std::unique_ptr<Document> parseHTML(std::string_view html, std::string url,
                                               const ParseLimits& limits, ParseFailure* failure);
    // The same under the default limits; markup over them gives an empty document.
    static std::unique_ptr<Document> parseHTML(std::string_view html, std::string url);
    // A document that shows `text` as it stands (a page that is not HTML).
    static std::unique_ptr<Document> makeText(std::string_view text, std::string url);
    // An empty document (html, head and body only).
    static std::unique_ptr<Document> makeEmpty(std::string url);

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& url() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }

    Node* root() const { return root_; }
    Node* documentElement() const;
    Node* head() const;
    Node* body() const;

    Node* createElement(std::string_view tag);
    Node* createText(std::string text);
    // Parses `html` as the content of an element named `contextTag` (innerHTML): the top-level
    // nodes made, not yet in the tree.
    std::vector<Node*> parseFragment(std::string_view html, std::string_view contextTag);
    // The same under `limits`: none (and no node made) when the markup passes one of them.
    std::optional<std::vector<Node*>> parseFragment(std::string_view html, std::string_view contextTag,
                                                    const ParseLimits& limits, ParseFailure* failure);
    // A copy of `node` (with its subtree when `deep`), not yet in the tree.
    Node* cloneNode(const Node* node, bool deep);
    size_t nodeCount() const { return nodes_.size(); }
    // The node with this serial, or none.
    Node* nodeWithSerial(uint32_t serial) const {
        return serial < nodes_.size() ? nodes_[serial].get() : nullptr;
    }

    // The first element in tree order with this id.
    Node* elementById(std::string_view id) const;
    std::vector<Node*> elementsByName(std::string_view name) const;
    // "*" matches every element. Searches below `scope` (the document when none).
    std::vector<Node*> elementsByTag(std::string_view tag, const Node* scope = nullptr) const;
    std::vector<Node*> elementsByClass(std::string_view classes, const Node* scope = nullptr) const;
    // Elements matching a selector list of compound selectors ("form", "#id", ".a.b",
    // "input[name=x]", "div p"): type, id, class and attribute tests with the descendant combinator.
    // None of anything for a selector outside that set.
    std::optional<std::vector<Node*>> querySelectorAll(std::string_view selectors,
                                                       const Node* scope = nullptr) const;
    std::vector<Node*> forms() const { return elementsByTag("form"); }

    // The title element's text with white space collapsed, or what a script set.
    std::string title() const;
    void setTitle(std::string_view title);

    // Visible text of the body as lines (blocks separated, white space collapsed), controls shown
    // as "[value]"; for snapshots.
    std::vector<std::string> visibleTextLines() const;

    // Every node of the tree below `scope`, in tree order (pre-order).
    std::vector<Node*> descendants(const Node* scope) const;

  private:
    Document() = default;
    Node* make(Node::Type type, std::string name);
    // Parses with gumbo and copies the children of gumbo's `fragment ? html element : document`
    // under `parent`; returns the nodes made at the top.
    std::optional<std::vector<Node*>> parseInto(std::string_view html, Node* parent,
                                                const std::string* fragmentContext, const ParseLimits& limits,
                                                ParseFailure* failure);

    std::string url_;
    Node* root_ = nullptr;
    std::vector<std::unique_ptr<Node>> nodes_;
};

// Whether `tag` is a void element (no end tag, no children in markup).
bool isVoidElement(std::string_view tag);

}  // namespace korvanta::kit::web
