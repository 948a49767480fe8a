// When the machine step lets the user into the world, and what is left for
// Olvy to remind them of when they go on without it.
import type { HostOs } from '../../../lib/page/host-platform';

export interface MachineStepState {
  readonly os: HostOs;
  readonly chosen: ReadonlySet<string>;
  readonly safariDone: boolean;
  readonly extensionConnected: boolean;
  readonly accessOn: boolean;
  /** Each permission's last reading: null before the first. */
  readonly accessibility: boolean | null;
  readonly screenRecording: boolean | null;
  readonly microphone: boolean | null;
}

export interface MachineOutcome {
  readonly ready: boolean;
  readonly gaps: boolean;
  readonly browserOnly: boolean;
}

export function machineOutcome(state: MachineStepState): MachineOutcome {
  const mac = state.os === 'macos';
  const chrome = state.chosen.has('chrome');
  const ready =
    state.chosen.size > 0 &&
    state.accessOn &&
    (!state.chosen.has('safari') || state.safariDone) &&
    (!chrome || state.extensionConnected) &&
    (!mac || (state.accessibility === true && state.screenRecording === true)) &&
    state.microphone === true;
  const permissionGap = [state.accessibility, state.screenRecording, state.microphone].some((r) => r === false);
  const browserGap = !mac && state.accessOn && chrome && !state.extensionConnected;
  const gaps = permissionGap || browserGap;
  return { ready, gaps, browserOnly: browserGap && !permissionGap };
}

export const BROWSER_FOLLOWUP =
  "I can't use your browser yet — finish pairing it in Settings → Machine access and I'll take it from there.";
export const MACHINE_FOLLOWUP =
  "I can't use this computer for you yet — finish Local machine access in Settings → Machine access and I'll take it from there.";
