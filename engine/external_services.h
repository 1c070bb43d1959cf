// The slot through which the layers above the engine reach their outside services (ad SDKs,
// remote configuration). The engine only keeps the pointer; what lies behind it is the SDK
// layer's own record (sdk::Services), owned by whoever owns the engine.
#pragma once

namespace engine {

class ExternalServices {
 public:
  virtual ~ExternalServices() = default;
};

}  // namespace engine
