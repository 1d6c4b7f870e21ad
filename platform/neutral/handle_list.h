// handle_list.h -- the live objects of one kind (windows, sound devices, timers) in an intrusive list.
//
// A sound-device handle the platform interface hands out is the object's address, looked up here
// before it is followed, so a stale or foreign one is refused; windows and timers are only listed,
// to be walked. Linking never allocates. The list has no lock of its own: a caller that shares it
// between threads holds its own around every call.
#pragma once

namespace platform {

template <class T, T* T::*Link = &T::Next>
class THandleList {
 public:
  void Add(T* AItem) {
    AItem->*Link = FHead;
    FHead = AItem;
  }

  // Unlinks AItem; false when it was not in the list.
  bool Remove(const T* AItem) {
    for (T** link = &FHead; *link; link = &((*link)->*Link))
      if (*link == AItem) {
        *link = AItem->*Link;
        return true;
      }
    return false;
  }

  // The live object whose handle (its address, as a pointer or an integer) is AHandle, or nullptr:
  // AHandle is only compared, never followed.
  template <class THandle>
  T* Find(THandle AHandle) const {
    return FindIf([AHandle](T& AItem) { return reinterpret_cast<THandle>(&AItem) == AHandle; });
  }

  template <class TPredicate>
  T* FindIf(TPredicate APredicate) const {
    for (T* item = FHead; item; item = item->*Link)
      if (APredicate(*item)) return item;
    return nullptr;
  }

  // AVisit must not add or remove items.
  template <class TVisit>
  void ForEach(TVisit AVisit) const {
    for (T* item = FHead; item; item = item->*Link) AVisit(*item);
  }

  bool Empty() const { return !FHead; }

 private:
  T* FHead = nullptr;
};

}  // namespace platform
