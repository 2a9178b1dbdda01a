package com.mobgates.boot;

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

// What a phone's system does for an app: its package's classes get a class loader of their own, which the
// system class loader does not see (so a class looked up from a thread the native code started is not found
// through it), and its activity is started.
//   -Dmobgates.package=JAR[:JAR...]   the package (the game's classes and its assets)
//   -Dmobgates.activity=CLASS         the activity (default com.mobgates.launcher.GameActivity)
public final class Boot {
    private Boot() {}

    public static void main(String[] args) throws Throwable {
        String pkg = System.getProperty("mobgates.package", "");
        if (pkg.isEmpty()) {
            System.err.println("mobgates-java: no package given (-Dmobgates.package=JAR)");
            System.exit(2);
        }
        String[] parts = pkg.split(File.pathSeparator);
        URL[] urls = new URL[parts.length];
        for (int i = 0; i < parts.length; i++) urls[i] = url(parts[i]);
        String activity = System.getProperty("mobgates.activity", "com.mobgates.launcher.GameActivity");
        URLClassLoader loader = new URLClassLoader("package", urls, ClassLoader.getPlatformClassLoader());
        Method main = Class.forName(activity, true, loader).getMethod("main", String[].class);
        try {
            main.invoke(null, (Object) args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    private static URL url(String path) throws MalformedURLException {
        File f = new File(path);
        if (!f.isFile()) {
            System.err.println("mobgates-java: the package " + path + " is not there");
            System.exit(2);
        }
        return f.toURI().toURL();
    }
}
