// The sea without 3D: three soft glows from the bottom edge under the same
// fade as the flowing sea, for when WebGL is off or failed.
import type { CSSProperties } from 'react';
import { palette } from '../../lib/kit';
import {
  defaultSeaPalette,
  SEA_OPACITY,
  seaMasks,
  staticSeaGradients,
  type SeaDepth,
  type SeaPalette,
} from './sea-rules';

export interface StaticSeaBackdropProps {
  readonly depth?: SeaDepth;
  readonly palette?: SeaPalette;
}

export const seaLayer: CSSProperties = {
  position: 'absolute',
  inset: 0,
  pointerEvents: 'none',
  overflow: 'hidden',
};

export const maskedLayer = (depth: SeaDepth): CSSProperties => ({
  position: 'absolute',
  inset: 0,
  opacity: SEA_OPACITY,
  maskImage: seaMasks[depth],
  WebkitMaskImage: seaMasks[depth],
});

export function StaticSeaBackdrop({ depth = 'world', palette: colours = defaultSeaPalette }: StaticSeaBackdropProps) {
  return (
    <div aria-hidden data-static-sea={depth} style={{ ...seaLayer, background: palette.page }}>
      <div data-sea-glow style={{ ...maskedLayer(depth), background: staticSeaGradients(colours) }} />
    </div>
  );
}
