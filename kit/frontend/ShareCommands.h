#pragma once
// Console commands for what the rider does in the outside composers and share
// applications: `compose send|cancel|save|fail` answers the mail or message composer
// on screen; `wechat installed|missing|old` and `weibo installed|missing` set what the
// phone has installed.

namespace kit {

class Driver;

void registerShareCommands(Driver& driver);

}  // namespace kit
