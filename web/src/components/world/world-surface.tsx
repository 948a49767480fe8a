// One 3D view with its 2D stand-in: the 3D view only while WebGL is usable,
// inside a boundary that falls back on failure. A view that stands for the
// whole world also tells the user, once, why they see the stand-in.
import type { ReactNode } from 'react';
import { useWebGLUsable } from '../../lib/page/webgl';
import { WebGLOffNotice } from './webgl-off-notice';
import { WorldErrorBoundary } from './world-error-boundary';

export interface WorldSurfaceProps {
  /** The 2D stand-in. */
  readonly fallback: ReactNode;
  /** Show the notice beside the stand-in while WebGL is not usable. */
  readonly withNotice?: boolean;
  /** The 3D view. */
  readonly children?: ReactNode;
}

export function WorldSurface({ fallback, withNotice = false, children }: WorldSurfaceProps) {
  const usable = useWebGLUsable();
  if (!usable) {
    return (
      <>
        {fallback}
        {withNotice && <WebGLOffNotice />}
      </>
    );
  }
  return <WorldErrorBoundary fallback={fallback}>{children}</WorldErrorBoundary>;
}
