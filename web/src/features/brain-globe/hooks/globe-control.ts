// Between the toolbar and the globe's frame loop: the zoom shown, and the
// requests the next frame applies to the camera.
import { create } from 'zustand';

export type GlobeRequest = { readonly kind: 'zoom'; readonly factor: number } | { readonly kind: 'reset' };

interface GlobeControl {
  /** The camera's zoom as last shown; refreshed when it moved by more than 0.004. */
  zoom: number;
  requests: readonly GlobeRequest[];
  request(request: GlobeRequest): void;
  take(): readonly GlobeRequest[];
  showZoom(zoom: number): void;
}

export const useGlobeControl = create<GlobeControl>()((set, get) => ({
  zoom: 1,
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
}));

export const resetGlobeControl = () => useGlobeControl.setState({ zoom: 1, requests: [] });
