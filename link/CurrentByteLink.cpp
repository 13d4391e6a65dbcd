#include "link/CurrentByteLink.h"

#include "link/ByteSourceLink.h"
#include "link/Port.h"
#include "link/PortPairLink.h"

std::unique_ptr<ByteLink> CurrentByteLink() {
  if (ByteSource* source = CurrentByteSource()) return std::make_unique<ByteSourceLink>(*source);
  return std::make_unique<PortPairLink>();
}
