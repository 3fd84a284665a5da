#pragma once
// What the map platform reports about its start.

namespace kit::services {

class MapGeneralDelegate {
public:
    virtual ~MapGeneralDelegate() = default;
    virtual void onGetNetworkState(int state) = 0;     // 0: the network is usable
    virtual void onGetPermissionState(int state) = 0;  // 0: the key was accepted
};

}  // namespace kit::services
