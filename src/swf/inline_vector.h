// A sequence that keeps its first N elements in itself and only the rest
// on the heap: a chart's shapes (a move, four edges, the end) and their one
// fill and one line style cost no allocation of their own.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace swfgen {

template <class T, size_t N>
class InlineVector {
 public:
  using value_type = T;

  InlineVector() = default;
  InlineVector(std::initializer_list<T> elements) {
    reserve(elements.size());
    for (const T& element : elements) push_back(element);
  }

  void push_back(const T& element) {
    if (!onHeap_ && size_ < N) {
      inline_[size_++] = element;
      return;
    }
    if (!onHeap_) MoveToHeap(size_ + 1);
    heap_.push_back(element);
  }
  // Room for count elements in all: on the heap when more than N.
  void reserve(size_t count) {
    if (count <= N) return;
    if (!onHeap_) MoveToHeap(count);
    heap_.reserve(count);
  }

  size_t size() const { return onHeap_ ? heap_.size() : size_; }
  size_t capacity() const { return onHeap_ ? heap_.capacity() : N; }
  bool empty() const { return size() == 0; }
  const T* data() const { return onHeap_ ? heap_.data() : inline_.data(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  const T& operator[](size_t i) const { return data()[i]; }
  const T& back() const { return data()[size() - 1]; }
  T* data() { return onHeap_ ? heap_.data() : inline_.data(); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  T& operator[](size_t i) { return data()[i]; }
  T& back() { return data()[size() - 1]; }

  friend bool operator==(const InlineVector& a, const InlineVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void MoveToHeap(size_t capacity) {
    heap_.reserve(std::max(capacity, 2 * N));
    heap_.assign(inline_.begin(),
                 inline_.begin() + static_cast<ptrdiff_t>(size_));
    onHeap_ = true;
  }

  std::array<T, N> inline_{};
  size_t size_ = 0;  // elements in inline_ until they move to the heap
  bool onHeap_ = false;
  std::vector<T> heap_;  // all the elements once more than N are expected
};

}  // namespace swfgen
