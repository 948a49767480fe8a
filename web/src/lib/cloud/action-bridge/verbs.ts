// One local action's verb, run as native commands. Resolves to what the
// command answered; rejects with the command's error text unchanged, or with
// the bridge's own sentence for what it refuses itself.
import { invokeNative } from '../../native/native-call';
import { getHostPlatform } from '../../page/host-platform';
import { currentPageCommand, isTabVerb, listTabs, openPage, runSteps, tabCall, type Invoke } from './browser-verbs';
import { failureText, type Args } from './convert';
import { machineCall, type Actor } from './machine-verbs';
import { readFile } from './read-file';

export interface VerbDeps {
  readonly invoke: Invoke;
  /** True when the host is a Mac, where the scripted browser exists. */
  readonly onMac: () => Promise<boolean>;
}

export const defaultVerbDeps: VerbDeps = {
  invoke: invokeNative,
  onMac: async () => (await getHostPlatform()).os === 'macos',
};

export function unsupportedVerb(verb: string): string {
  return `This version of Olvy OS does not support "${verb}".`;
}

export async function runLocalAction(
  verb: string,
  args: Args,
  actor: Actor,
  deps: VerbDeps = defaultVerbDeps,
): Promise<unknown> {
  const machine = machineCall(verb, args, actor);
  if (machine) return deps.invoke(machine.cmd, machine.args);
  switch (verb) {
    case 'read_file':
      return readFile(args, deps.invoke);
    case 'browser_open_page':
      return openPage(args, deps.invoke, await deps.onMac());
    case 'browser_current_page':
      return deps.invoke(currentPageCommand(await deps.onMac()));
    case 'browser_list_tabs':
      return listTabs(args, deps.invoke);
    case 'browser_run_steps':
      return runSteps(
        args,
        actor,
        (step, stepArgs, stepActor) => runLocalAction(step, stepArgs, stepActor, deps),
        failureText,
      );
  }
  if (!isTabVerb(verb)) throw new Error(unsupportedVerb(verb));
  const tab = tabCall(verb, args, actor, await deps.onMac())!;
  return deps.invoke(tab.cmd, tab.args);
}
