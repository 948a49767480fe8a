// The machine step's parts the first-run setup is composed with.
import { BrowserStep } from './browser-step';
import { MicrophoneRow } from './microphone-row';
import { StepPermissionRow } from './step-permission-row';

export const firstRunMachineParts = { BrowserStep, MicrophoneRow, PermissionRow: StepPermissionRow };
