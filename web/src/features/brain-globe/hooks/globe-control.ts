// Between the globe's controls (toolbar, interaction area, labels) and its
// frame loop: the zoom shown, the drag mode, the hovered node, and the input
// the next frame applies to the camera.
import { create } from 'zustand';

export type GlobeRequest =
  | { readonly kind: 'zoom'; readonly factor: number }
  | { readonly kind: 'reset' }
  /** Any input at all: it stops a flight and the turning on its own. */
  | { readonly kind: 'touch' }
  /** Pixels dragged while orbiting or panning. */
  | { readonly kind: 'orbit' | 'pan'; readonly dx: number; readonly dy: number }
  /** Wheel pixels, already clamped. */
  | { readonly kind: 'wheel'; readonly pixels: number };

export type DragMode = 'rotate' | 'pan';

interface GlobeControl {
  /** The camera's zoom as last shown; refreshed when it moved by more than 0.004. */
  zoom: number;
  mode: DragMode;
  /** The node under the pointer, by id. */
  hovered: string | null;
  requests: readonly GlobeRequest[];
  request(request: GlobeRequest): void;
  take(): readonly GlobeRequest[];
  showZoom(zoom: number): void;
  setMode(mode: DragMode): void;
  hover(id: string | null): void;
}

export const useGlobeControl = create<GlobeControl>()((set, get) => ({
  zoom: 1,
  mode: 'rotate',
  hovered: null,
  requests: [],
  request(request) {
    set({ requests: [...get().requests, request] });
  },
  take() {
    const { requests } = get();
    if (requests.length > 0) set({ requests: [] });
    return requests;
  },
  showZoom(zoom) {
    if (Math.abs(zoom - get().zoom) > 0.004) set({ zoom });
  },
  setMode(mode) {
    if (mode !== get().mode) set({ mode });
  },
  hover(id) {
    if (id !== get().hovered) set({ hovered: id });
  },
}));

export const resetGlobeControl = () =>
  useGlobeControl.setState({ zoom: 1, mode: 'rotate', hovered: null, requests: [] });
