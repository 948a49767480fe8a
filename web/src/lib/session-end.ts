// Everything a session leaves behind is cleared in one place. Each store
// registers the reset of its own state here, and the page's query cache its
// clearing, so every way a session ends (sign-out, a refused refresh, the
// expiry notice) leaves nothing of the account to the next one, and no store
// has to know the others.

type Reset = () => void;

const resets = new Set<Reset>();

/** Runs `reset` at every session end; returns the function that takes it back. */
export function onSessionEnd(reset: Reset): () => void {
  resets.add(reset);
  return () => void resets.delete(reset);
}

/** Runs every registered reset; one that throws does not keep the others from running. */
export function runSessionEnd(): void {
  for (const reset of resets) {
    try {
      reset();
    } catch (error) {
      console.error('[session-end] a reset failed:', error);
    }
  }
}
