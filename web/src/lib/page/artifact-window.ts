// Asking the artifact window to show an entry: a window event the window's
// owner listens for.

export const ARTIFACT_WINDOW_OPEN_EVENT = 'olvy-artifact-open';

export interface ArtifactWindowRequest {
  readonly artifactId: string;
  readonly companionName?: string;
}

type Raise = (name: string, detail: unknown) => void;

const onWindow: Raise = (name, detail) => void window.dispatchEvent(new CustomEvent(name, { detail }));

/** `raise`: where the event goes; the page's window unless given. */
export function requestArtifactWindowOpen(request: ArtifactWindowRequest, raise: Raise = onWindow): void {
  raise(ARTIFACT_WINDOW_OPEN_EVENT, request);
}
