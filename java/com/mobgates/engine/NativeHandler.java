package com.mobgates.engine;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;

// The invocation handler of every proxy the native side implements. Interface calls go to native code (which
// queues them to the game's main thread); the methods of Object are answered here.
public final class NativeHandler implements InvocationHandler {
    private final long peer;

    public NativeHandler(long peer) {
        this.peer = peer;
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "hashCode":
                    return System.identityHashCode(proxy);
                case "equals":
                    return proxy == args[0];
                default:
                    return proxy.getClass().getInterfaces()[0].getName() + "@native" + peer;
            }
        }
        call(peer, method.getName(), args == null ? new Object[0] : args);
        return null;
    }

    private static native void call(long peer, String method, Object[] args);
}
