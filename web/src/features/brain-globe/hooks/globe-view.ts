// What the globe's frame loop tells the layers drawn over it: the graph as laid
// out and styled, and each frame where every node, the anchor and the compass
// marks stand in the window. Labels, the compass and picking read it; nothing
// here re-renders on a frame.
import { pick, type ProjectedNode } from '../../../lib/memory/globe/orbit';
import type { GlobeData } from '../../../lib/memory/globe/runtime';
import type { GlobeStyle } from '../../../lib/memory/globe/style';
import type { GraphNode } from '../../../lib/memory/model';

export interface GlobeModel {
  readonly data: GlobeData;
  readonly style: GlobeStyle;
}

export interface CompassPoint {
  /** Index into the categories' table. */
  readonly category: number;
  /** The ring's point at the category's azimuth, in window pixels. */
  readonly x: number;
  readonly y: number;
  /** Around the vertical, 0 facing the camera. */
  readonly azimuth: number;
  readonly inFront: boolean;
}

export interface GlobeFrame {
  /** By node index, in window pixels. */
  readonly nodes: readonly ProjectedNode[];
  readonly anchor: { readonly x: number; readonly y: number };
  readonly compass: readonly CompassPoint[];
  /** The globe clock's time, in milliseconds. */
  readonly now: number;
  /** False under reduced motion: what pulses stands still. */
  readonly moving: boolean;
  readonly canvasHeight: number;
}

export class GlobeView {
  private model: GlobeModel | null = null;
  private last: GlobeFrame | null = null;
  private readonly modelListeners = new Set<() => void>();
  private readonly frameListeners = new Set<(frame: GlobeFrame) => void>();
  private readonly pointerListeners = new Set<(x: number, y: number) => void>();

  readonly getModel = () => this.model;

  readonly subscribeModel = (listener: () => void) => {
    this.modelListeners.add(listener);
    return () => void this.modelListeners.delete(listener);
  };

  setModel(model: GlobeModel) {
    this.model = model;
    for (const listener of this.modelListeners) listener();
  }

  get frame() {
    return this.last;
  }

  onFrame(listener: (frame: GlobeFrame) => void) {
    this.frameListeners.add(listener);
    return () => void this.frameListeners.delete(listener);
  }

  publish(frame: GlobeFrame) {
    this.last = frame;
    for (const listener of this.frameListeners) listener(frame);
  }

  /** The pointer moved over the globe or a label, in window pixels. */
  pointerAt(x: number, y: number) {
    for (const listener of this.pointerListeners) listener(x, y);
  }

  onPointer(listener: (x: number, y: number) => void) {
    this.pointerListeners.add(listener);
    return () => void this.pointerListeners.delete(listener);
  }

  /** The node under a window point, by the last frame; null for none. */
  nodeAt(x: number, y: number): GraphNode | null {
    const frame = this.last;
    const model = this.model;
    if (!frame || !model || frame.nodes.length !== model.data.n) return null;
    const i = pick(frame.nodes, x, y);
    return i < 0 ? null : (model.data.nodes[i] ?? null);
  }
}
