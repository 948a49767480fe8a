// The Console as the shell draws it, with the sections other features give it.
import { FocusHud, type FocusHudProps } from '../features/console/components/focus-hud';
import { AddGoalButton, GoalsPanel } from '../features/goals/components/goals-panel';
import { LocalMachineTile } from '../features/machine/components/local-machine-tile';

const pieces = { GoalsPanel, GoalsAction: AddGoalButton, LocalMachine: LocalMachineTile };

export function ComposedFocusHud(props: Omit<FocusHudProps, 'pieces'>) {
  return <FocusHud {...props} pieces={pieces} />;
}
