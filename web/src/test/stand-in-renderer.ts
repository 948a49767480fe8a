// A renderer for the 3D views that draws nothing and remembers what it was told;
// jsdom has no WebGL.
import type { Vector2 } from 'three';
import type { SeaRenderer } from '../components/world/sea-scene';

/** A renderer that draws nothing and remembers what it was told. */
export class StandInRenderer implements SeaRenderer {
  outputColorSpace = '' as SeaRenderer['outputColorSpace'];
  ratio = 1;
  size = [0, 0];
  disposed = false;
  constructor(readonly canvas: HTMLCanvasElement) {}
  setPixelRatio(ratio: number) {
    this.ratio = ratio;
  }
  getPixelRatio() {
    return this.ratio;
  }
  setSize(width: number, height: number) {
    this.size = [width, height];
  }
  getSize(target: Vector2) {
    return target.set(this.size[0]!, this.size[1]!);
  }
  dispose() {
    this.disposed = true;
  }
}

/**
 * The sea's module with its page environment drawing through a `StandInRenderer`
 * and running no frames; for `vi.mock` of the sea scene.
 */
export function seaSceneWithoutWebGL<Scene extends { pageSeaEnv: object }>(scene: Scene): Scene {
  return {
    ...scene,
    pageSeaEnv: {
      ...scene.pageSeaEnv,
      createRenderer: (canvas: HTMLCanvasElement) => new StandInRenderer(canvas),
      requestFrame: () => 0,
      cancelFrame: () => {},
    },
  };
}
