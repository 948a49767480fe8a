// The artifact window's state: which artifact it shows (set by the window-wide
// open request), whether it is minimized and whether the share popover is open.
import { useCallback, useEffect, useState } from 'react';
import { ARTIFACT_WINDOW_OPEN_EVENT, type ArtifactWindowRequest } from '../../../lib/page/artifact-window';

/** The request an open event carries; null without an artifact id. */
export function requestOf(event: Event): ArtifactWindowRequest | null {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== 'object' || detail === null) return null;
  const { artifactId, companionName } = detail as Record<string, unknown>;
  if (typeof artifactId !== 'string' || artifactId === '') return null;
  return typeof companionName === 'string' && companionName !== '' ? { artifactId, companionName } : { artifactId };
}

export function useArtifactWindow() {
  const [request, setRequest] = useState<ArtifactWindowRequest | null>(null);
  const [minimized, setMinimized] = useState(false);
  const [shareOpen, setShareOpen] = useState(false);

  useEffect(() => {
    const onOpen = (event: Event) => {
      const next = requestOf(event);
      if (next === null) return;
      setRequest(next);
      setMinimized(false);
      setShareOpen(false);
    };
    window.addEventListener(ARTIFACT_WINDOW_OPEN_EVENT, onOpen);
    return () => window.removeEventListener(ARTIFACT_WINDOW_OPEN_EVENT, onOpen);
  }, []);

  const close = useCallback(() => {
    setRequest(null);
    setMinimized(false);
    setShareOpen(false);
  }, []);

  return {
    request,
    minimized,
    shareOpen,
    close,
    minimize: useCallback(() => {
      setMinimized(true);
      setShareOpen(false);
    }, []),
    restore: useCallback(() => setMinimized(false), []),
    toggleShare: useCallback(() => setShareOpen((open) => !open), []),
    closeShare: useCallback(() => setShareOpen(false), []),
  };
}
