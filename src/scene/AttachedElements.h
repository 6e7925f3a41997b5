// AttachedElements.h: every element that names a list as its own, shown or hidden, so that the list
// can detach each of them when it dies and no element is left holding a pointer to freed memory.
//
// An intrusive doubly linked chain through a link member of the element: attaching and detaching
// cost O(1) and allocate nothing, which matters for the 100,000 cell lists of every maze.
#pragma once

namespace tw {

template <class Element>
struct AttachmentLink {
    Element* previous = nullptr;
    Element* next = nullptr;
};

template <class Element, AttachmentLink<Element> Element::*Link>
class AttachedElements {
public:
    AttachedElements() = default;
    AttachedElements(const AttachedElements&) = delete;
    AttachedElements& operator=(const AttachedElements&) = delete;

    // The element must not be attached anywhere.
    void attach(Element& element) {
        AttachmentLink<Element>& link = element.*Link;
        link.previous = nullptr;
        link.next = first_;
        if (first_ != nullptr) {
            (first_->*Link).previous = &element;
        }
        first_ = &element;
    }

    // The element must be attached here.
    void detach(Element& element) {
        AttachmentLink<Element>& link = element.*Link;
        if (link.previous != nullptr) {
            (link.previous->*Link).next = link.next;
        } else {
            first_ = link.next;
        }
        if (link.next != nullptr) {
            (link.next->*Link).previous = link.previous;
        }
        link = {};
    }

    // Unlinks every element and hands it to forget, which makes the element drop its list.
    template <class Forget>
    void detach_all(Forget&& forget) {
        while (first_ != nullptr) {
            Element& element = *first_;
            detach(element);
            forget(element);
        }
    }

    bool empty() const { return first_ == nullptr; }

private:
    Element* first_ = nullptr;
};

}  // namespace tw
