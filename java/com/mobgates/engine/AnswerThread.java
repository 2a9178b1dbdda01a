package com.mobgates.engine;

import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

// A library's own thread for its answers. run() hands one answer to it and waits until it has been given, so
// what the listeners hear is queued to the game's frame loop in the order of the requests, at the game time of
// the request, and a run repeats exactly.
public final class AnswerThread {
    private final ExecutorService executor;

    public AnswerThread(String name) {
        executor = Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r, name);
            t.setDaemon(true);
            return t;
        });
    }

    public void run(Runnable answer) {
        try {
            executor.submit(answer).get();
        } catch (ExecutionException e) {
            Throwable cause = e.getCause();
            if (cause instanceof RuntimeException) throw (RuntimeException) cause;
            if (cause instanceof Error) throw (Error) cause;
            throw new IllegalStateException(cause);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted while answering");
        }
    }
}
