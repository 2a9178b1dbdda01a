#pragma once

class QFirebase {
public:
    static void Init();  // the start-up analytics batch
};
