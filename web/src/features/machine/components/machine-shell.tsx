// What the main window shows of this machine over every view: the driving
// banner, the open consent cards and the extension's pairing cards. Showing it starts the page's one
// listener for grant requests.
import { useEffect } from 'react';
import { startGrantRequests } from '../hooks/grant-listener';
import { ConsentCards } from './consent-cards';
import { DrivingBanner } from './driving-banner';
import { PairingCards } from './pairing-cards';

export function MachineShell() {
  useEffect(() => startGrantRequests(), []);
  return (
    <>
      <DrivingBanner />
      <ConsentCards />
      <PairingCards />
    </>
  );
}
