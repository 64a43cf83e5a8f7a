// Components: the base of every object of the toolkit that has an owner and a name.
//
// An owner destroys the components it owns when it is destroyed (a form owns its controls,
// the application owns the forms created through it). A component destroyed earlier removes
// itself from its owner's list first, so nothing is destroyed twice.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

class TObject {
 public:
  virtual ~TObject() = default;
};

// Component state flags: being designed in a form designer, being loaded from a stream.
// Nothing in this program designs or loads forms, but components such as the archive
// reader's extraction component test these flags the way the form library's would.
enum TComponentStateFlag : unsigned { csDesigning = 1u << 0, csLoading = 1u << 1 };

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of that name (exact, case-sensitive), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

  std::string Name;
  unsigned ComponentState = 0;  // TComponentStateFlag bits
  bool Designing() const { return (ComponentState & csDesigning) != 0; }
  bool Loading() const { return (ComponentState & csLoading) != 0; }

 protected:
  // Destroys the owned components now (newest first); derived classes whose members the
  // components use call it from their own destructor.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

}  // namespace toolkit
